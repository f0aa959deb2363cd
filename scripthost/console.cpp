/*
 * Breaks interpreter output into memo lines by whole UTF-8 characters, counting characters rather
 * than bytes against the limit, and routes each command line to the clear callback or to
 * execution.
 */
#include "console.h"

void ConsoleLineBuffer::Write(const std::string& utf8) {
  std::size_t i = 0, n = utf8.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\n') {
      EndLine();
      ++i;
      continue;
    }
    if (c < 32 && c != '\t') {
      ++i;
      continue;
    }
    // One character: its lead byte and the continuation bytes after it.
    std::size_t len = 1;
    while (c >= 0xC0 && i + len < n && (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80 && len < 4) ++len;
    line_.append(utf8, i, len);
    i += len;
    // The limit is checked after appending, so an overlong line is sent with kMaxLength + 1
    // characters.
    if (++chars_ > kMaxLength) EndLine();
  }
}

void ConsoleLineBuffer::EndLine() {
  std::string line;
  line.swap(line_);
  chars_ = 0;
  if (sink_) sink_(line);
}

void ScriptConsole::Enter(const std::string& line) {
  if (line == "clear") {
    if (clear_) clear_();
    return;
  }
  last_ = line;
  execute_(line);
}
