/*
 * Turns a ScriptValue into text, a 64-bit integer or a boolean, throwing EConvertError when a
 * value cannot be read as the target; an array never converts to any of them. Text is parsed
 * leniently, with surrounding whitespace, a leading '+' and a case-insensitive true or false
 * accepted. Utf8ToUtf16 and Utf16ToUtf8 convert between the two encodings through QString.
 */
#include "script_value.h"

#include <QString>
#include <charconv>
#include <cctype>

#include "platform/types.h"

namespace {

std::string Trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool ParseInteger(const std::string& text, std::int64_t& out) {
  std::string t = Trimmed(text);
  // std::from_chars rejects a leading '+', so one is dropped first: " +42 " gives 42, while "4x"
  // fails because parsing stops before the end.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  // An out-of-range number such as "99999999999999999999" fails through ec.
  return ec == std::errc() && end == t.data() + t.size();
}

bool EqualsNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  // The comparison is per byte, using tolower under the current C locale.
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

[[noreturn]] void ArrayError(const char* target) {
  throw EConvertError(std::string("Could not convert an array to ") + target);
}

}  // namespace

std::string ToString8(const ScriptValue& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    // Spelled like Python's str() of a bool.
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[64];
      // With no precision given, to_chars writes the shortest text that reads back as the same
      // double, e.g. 0.1 gives "0.1".
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
      return ec == std::errc() ? std::string(buf, end) : std::string();
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const ScriptValue::Array&) const { ArrayError("a string"); }
  };
  return std::visit(Visitor{}, v.value);
}

std::u16string ToString16(const ScriptValue& v) { return Utf8ToUtf16(ToString8(v)); }

std::int64_t ToInteger(const ScriptValue& v) {
  struct Visitor {
    std::int64_t operator()(std::monostate) const { return 0; }
    std::int64_t operator()(bool b) const { return b ? 1 : 0; }
    std::int64_t operator()(std::int64_t i) const { return i; }
    std::int64_t operator()(double d) const {
      // NaN fails the guard too, since both comparisons are false; the bound stays just inside the
      // int64 range of about 9.22e18.
      if (!(d > -9.2e18 && d < 9.2e18)) throw EConvertError("'" + ToString8(ScriptValue{d}) + "' is not a valid integer value");
      return RoundHalfEven(d);
    }
    std::int64_t operator()(const std::string& s) const {
      std::int64_t i = 0;
      if (!ParseInteger(s, i)) throw EConvertError("'" + s + "' is not a valid integer value");
      return i;
    }
    std::int64_t operator()(const ScriptValue::Array&) const { ArrayError("an integer"); }
  };
  return std::visit(Visitor{}, v.value);
}

bool ToBoolean(const ScriptValue& v) {
  struct Visitor {
    bool operator()(std::monostate) const { return false; }
    bool operator()(bool b) const { return b; }
    bool operator()(std::int64_t i) const { return i != 0; }
    bool operator()(double d) const { return d != 0; }
    bool operator()(const std::string& s) const {
      std::string t = Trimmed(s);
      if (EqualsNoCase(t, "true")) return true;
      if (EqualsNoCase(t, "false")) return false;
      std::int64_t i = 0;
      // For example, " 0 " gives false and "yes" throws; the message quotes the untrimmed text.
      if (ParseInteger(t, i)) return i != 0;
      throw EConvertError("'" + s + "' is not a valid boolean value");
    }
    bool operator()(const ScriptValue::Array&) const { ArrayError("a boolean"); }
  };
  return std::visit(Visitor{}, v.value);
}

std::u16string Utf8ToUtf16(const std::string& s) {
  QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<std::size_t>(q.size()));
}

std::string Utf16ToUtf8(const std::u16string& s) {
  QByteArray b = QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())).toUtf8();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
