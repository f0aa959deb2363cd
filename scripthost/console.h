#pragma once
// The console: how the interpreter's output becomes memo lines, the memo's
// line limit and the command line under the memo. No Qt, no Python.

#include <cstddef>
#include <functional>
#include <string>

// Collects written text into lines: tab and every character from 32 up are
// kept, "\n" ends the line, "\r" and other control characters are dropped, a
// line that grows past kMaxLength characters is ended as well. Each ended
// line (UTF-8) goes to the sink.
class ConsoleLineBuffer {
 public:
  static constexpr std::size_t kMaxLength = 256;
  using Sink = std::function<void(const std::string&)>;

  void SetSink(Sink sink) { sink_ = std::move(sink); }
  void Write(const std::string& utf8);
  // The characters of the line not yet ended.
  const std::string& Pending() const { return line_; }

 private:
  void EndLine();
  Sink sink_;
  std::string line_;
  std::size_t chars_ = 0;
};

// Appends a line to a memo's lines, dropping the first line when the memo
// already holds maxLines. Works on std::deque, std::vector, QStringList.
template <typename Lines, typename Line>
void AppendMemoLine(Lines& lines, Line&& line, std::size_t maxLines = 1000) {
  if (maxLines == 0) return;
  while (static_cast<std::size_t>(lines.size()) >= maxLines) lines.erase(lines.begin());
  lines.push_back(std::forward<Line>(line));
}

// The console's command line. Enter: exactly "clear" empties the memo,
// anything else becomes the last line and is executed (an error leaves
// Enter by exception; the caller keeps the line in its edit). Up gives the
// last line back, Down an empty line.
class ScriptConsole {
 public:
  using Execute = std::function<void(const std::string&)>;
  using Clear = std::function<void()>;

  ScriptConsole(Execute execute, Clear clear) : execute_(std::move(execute)), clear_(std::move(clear)) {}

  void Enter(const std::string& line);
  const std::string& Up() const { return last_; }
  std::string Down() const { return {}; }
  const std::string& LastLine() const { return last_; }

 private:
  Execute execute_;
  Clear clear_;
  std::string last_;
};
