// INI stores kept as the lines of their text.

#include "ini_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <sys/stat.h>

#include "file_write.h"
#include "types.h"

namespace {

// The characters Trim removes from both ends.
const char kBlanks[] = " \t\r\n\v\f";

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// "[Name]" -> true and Name (trimmed); anything after the "]" is ignored.
bool ParseHeader(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  const size_t close = t.find(']');
  if (close == std::string::npos) return false;
  // Example: "  [ Colors ] ; x" gives Colors.
  name = Trim(t.substr(1, close - 1));
  return true;
}

// "Key=Value" -> true, Key and Value trimmed. Comments and lines without "="
// are no entries.
bool ParseEntry(const std::string& line, std::string& key, std::string& value) {
  const std::string t = Trim(line);
  // Lines starting with "[" are never entries, so "[x=1", which is no header either, is not read
  // as a key.
  if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  // A line like " = 5" has an empty key and is no entry.
  return !key.empty();
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// -1 for any character that is not a hexadecimal digit in either case.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = LowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool TryStrToInt(const std::string& text, std::int32_t& value) {
  const std::string s = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // An empty string, a lone sign or a lone prefix is no number.
  if (i >= s.size()) return false;
  std::uint64_t magnitude = 0;
  // Decimal allows one more on the negative side so -2147483648 fits; hexadecimal allows any
  // 32-bit pattern. Checking after every digit keeps magnitude far from 64-bit overflow.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (; i < s.size(); ++i) {
    const int d = hex ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (d < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<unsigned>(d);
    if (magnitude > limit) return false;
  }
  // Hexadecimal text is the value's 32-bit pattern ("$80000005" is a
  // system colour), so it wraps into the negative half.
  const auto bits = static_cast<std::uint32_t>(negative ? (0 - magnitude) : magnitude);
  // Example: "-5" gives magnitude 5, bits 0xFFFFFFFB and value -5; "$FFFFFFFF" gives -1.
  value = static_cast<std::int32_t>(bits);
  return true;
}

// --- TCustomIniFile ---------------------------------------------------------

std::int32_t TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Key,
                                         std::int32_t Default) const {
  // A missing key reads as the empty string, which fails to parse and returns Default.
  std::int32_t value = Default;
  if (!TryStrToInt(ReadString(Section, Key, std::string()), value)) return Default;
  return value;
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Key, std::int32_t Value) {
  WriteString(Section, Key, std::to_string(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Key, bool Default) const {
  // Any nonzero integer reads as true; text that is not a number gives Default.
  return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Key, bool Value) {
  WriteString(Section, Key, Value ? "1" : "0");
}

// --- TIniFile ---------------------------------------------------------------

TIniFile::TIniFile(std::string FileName) : fileName_(std::move(FileName)) {
  // A missing file leaves an empty store that UpdateFile later creates; any other stat failure, a
  // directory, or an open or read error raises EFileError.
  struct stat st {};
  if (::stat(fileName_.c_str(), &st) != 0) {
    if (errno == ENOENT) return;  // a store that has not been saved yet
    throw EFileError("Cannot open file \"" + fileName_ + "\". " + std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) throw EFileError("Cannot open file \"" + fileName_ + "\". " + std::strerror(EISDIR));
  std::ifstream in(fileName_, std::ios::binary);
  if (!in) throw EFileError("Cannot open file \"" + fileName_ + "\". " + std::strerror(errno ? errno : EIO));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EFileError("Cannot read file \"" + fileName_ + "\". " + std::strerror(EIO));
  LoadFromString(text);
}

void TIniFile::LoadFromString(const std::string& Text) {
  lines_.clear();
  // A UTF-8 byte-order mark is remembered and kept out of the lines so ToString can put it back.
  bom_ = Text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  const size_t start = bom_ ? 3 : 0;
  const size_t firstBreak = Text.find('\n', start);
  // The line-ending style comes from the first break alone: "a\r\nb\n" counts as CRLF and is
  // written back with CRLF on every line.
  crlf_ = firstBreak != std::string::npos && firstBreak > start && Text[firstBreak - 1] == '\r';
  size_t pos = start;
  // A last line without a break still becomes a line, while a trailing break adds no empty one, so
  // "a\nb\n" and "a\nb" both give two lines.
  while (pos < Text.size()) {
    size_t end = Text.find('\n', pos);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    pos = end + 1;
  }
}

std::string TIniFile::ToString() const {
  std::string text = bom_ ? "\xEF\xBB\xBF" : "";
  // Every line, the last included, is followed by a break.
  for (const std::string& line : lines_) text += line + (crlf_ ? "\r\n" : "\n");
  return text;
}

// Only the first header with the name counts; its body runs to the next header of any name or to
// the end of the text.
bool TIniFile::FindSection(const std::string& Section, TSpan& span) const {
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (!ParseHeader(lines_[i], name) || !SameText(name, Section)) continue;
    size_t end = i + 1;
    while (end < lines_.size() && !ParseHeader(lines_[end], name)) ++end;
    // Example: lines [A], x=1, [B] give header 0, begin 1, end 2.
    span = {i, i + 1, end};
    return true;
  }
  return false;
}

bool TIniFile::FindKey(const TSpan& span, const std::string& Key, size_t& line) const {
  std::string key, value;
  // The first matching key wins; a later duplicate in the same section is never read.
  for (size_t i = span.begin; i < span.end; ++i) {
    if (ParseEntry(lines_[i], key, value) && SameText(key, Key)) {
      line = i;
      return true;
    }
  }
  return false;
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Key,
                                 const std::string& Default) const {
  TSpan span{};
  size_t line = 0;
  if (!FindSection(Section, span) || !FindKey(span, Key, line)) return Default;
  std::string key, value;
  // Parsed again only to get the trimmed value of the line found.
  ParseEntry(lines_[line], key, value);
  return value;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Key, const std::string& Value) {
  // Names are trimmed before use, but the line-break test runs on the text as given.
  const std::string section = Trim(Section), key = Trim(Key);
  if (HasLineBreak(Section) || section.find(']') != std::string::npos)
    throw Exception("Invalid INI section name \"" + Section + "\"");
  // These checks mirror ParseEntry, so the written line reads back as the same key.
  if (HasLineBreak(Key) || key.empty() || key.find('=') != std::string::npos || key[0] == ';' ||
      key[0] == '#' || key[0] == '[')
    throw Exception("Invalid INI key name \"" + Key + "\"");
  if (HasLineBreak(Value)) throw Exception("Invalid INI value for \"" + Key + "\": line breaks cannot be stored");

  const std::string entry = key + "=" + Value;
  TSpan span{};
  size_t line = 0;
  if (FindSection(section, span)) {
    if (FindKey(span, key, line)) {
      // Keep the key as the file spells it.
      std::string oldKey, oldValue;
      ParseEntry(lines_[line], oldKey, oldValue);
      // The value is stored as given; reading trims it.
      lines_[line] = oldKey + "=" + Value;
      return;
    }
    // After the section's last non-blank line, before the blank lines that
    // separate it from the next section.
    size_t at = span.end;
    while (at > span.begin && Trim(lines_[at - 1]).empty()) --at;
    // Example: [A], x=1, blank, blank, [B] has span end 4; at walks back to 2, so the entry
    // follows x=1 and both blanks stay before [B]. A section of only blank lines stops at its
    // header.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), entry);
    return;
  }
  // A blank line separates the new section from non-blank text above it; an empty store gets none.
  if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
  lines_.push_back("[" + section + "]");
  lines_.push_back(entry);
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  std::string name;
  for (const std::string& line : lines_)
    if (ParseHeader(line, name)) names.push_back(name);
  return names;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& Section) const {
  std::vector<std::string> keys;
  TSpan span{};
  if (!FindSection(Section, span)) return keys;
  std::string key, value;
  // Comments, blank lines and other non-entries in the body are skipped.
  for (size_t i = span.begin; i < span.end; ++i)
    if (ParseEntry(lines_[i], key, value)) keys.push_back(key);
  return keys;
}

bool TIniFile::SectionExists(const std::string& Section) const {
  TSpan span{};
  return FindSection(Section, span);
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Key) const {
  TSpan span{};
  size_t line = 0;
  return FindSection(Section, span) && FindKey(span, Key, line);
}

void TIniFile::EraseSection(const std::string& Section) {
  TSpan span{};
  // Searches again after each erase so every section with the name goes, from its header through
  // the line before the next header, with its comments and blank lines.
  while (FindSection(Section, span))
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span.header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(span.end));
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Key) {
  TSpan span{};
  size_t line = 0;
  // Only the first matching key line of the first matching section is removed.
  if (FindSection(Section, span) && FindKey(span, Key, line))
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
}

void TIniFile::UpdateFile() {
  // A store without a file name keeps its changes in memory only.
  if (fileName_.empty()) return;
  const std::string text = ToString();
  WriteFileAtomic(fileName_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
