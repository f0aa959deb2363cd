#include "scrambler.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>
#include <vector>

#include "platform/file_write.h"
#include "platform/types.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFileError("Cannot open file \"" + path.string() + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EFileError("Cannot read file \"" + path.string() + "\"");
  return bytes;
}

// Splits the raw bytes into lines at CR, LF or CR LF, stopping at the first
// zero byte, and joins them again with CR LF after each line.
std::string JoinLines(const std::string& raw) {
  std::string out;
  out.reserve(raw.size() + 2);
  std::size_t i = 0, n = raw.size();
  bool pending = false;  // a line has started and not yet been ended
  while (i < n) {
    char c = raw[i];
    if (c == '\0') break;
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      pending = false;
      ++i;
      if (c == '\r' && i < n && raw[i] == '\n') ++i;
      continue;
    }
    out += c;
    pending = true;
    ++i;
  }
  if (pending) out += "\r\n";
  return out;
}

}  // namespace

int ScriptShift(std::string_view key) {
  if (key.empty() || key.size() > 3) return kDefaultScriptShift;
  int value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return kDefaultScriptShift;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 255 ? value : kDefaultScriptShift;
}

void ScrambleFile(const fs::path& path, int shift) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) throw EFileError("Cannot open file \"" + path.string() + "\" for scrambling");
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + got);
  bool ok = !std::ferror(f);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(b + shift);
  ok = ok && std::fseek(f, 0, SEEK_SET) == 0;
  ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw EFileError("Cannot scramble file \"" + path.string() + "\"");
}

fs::path ScriptFilePath(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  const fs::path py = folder / (name + ".py");
  return fs::is_regular_file(py, ec) ? py : folder / (name + ".co");
}

std::string LoadScriptFile(const fs::path& folder, const std::string& name, int shift) {
  const fs::path py = folder / (name + ".py");
  const fs::path co = folder / (name + ".co");
  std::error_code ec;
  if (fs::is_regular_file(py, ec)) {
    // "name.co" is refreshed from the source as a whole: the scrambled bytes
    // go to a temporary file renamed over it, so a second program starting
    // from the same folder never reads a half-written file.
    std::string bytes = ReadAll(py);
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) + shift);
    try {
      WriteFileAtomic(co.string(), std::span<const std::uint8_t>(
                                       reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    } catch (const EFileError&) {
      // A read-only install cannot refresh "name.co": run the source itself.
      return ReadAll(py);
    }
  } else if (!fs::is_regular_file(co, ec)) {
    throw EFileError("Cannot find script \"" + name + "\" (looked for " + (folder / name).string() +
                     ".py and " + name + ".co)");
  }
  std::string text = JoinLines(ReadAll(co));
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) - shift);
  return text;
}
