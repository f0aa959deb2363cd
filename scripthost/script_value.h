#pragma once
// Arguments of and results from script calls, and the conversions the
// callers apply to a result.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// One positional argument: an int, or a text passed as a Python str (an
// 8-bit string is UTF-8).
using ScriptArg = std::variant<std::int64_t, std::string, std::u16string>;

// A converted result: empty, Boolean, integer, double, UTF-8 text or an
// array of converted elements.
struct ScriptValue {
  using Array = std::vector<ScriptValue>;
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Array> value;

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value); }
  bool IsArray() const { return std::holds_alternative<Array>(value); }
  const Array& AsArray() const { return std::get<Array>(value); }
  bool operator==(const ScriptValue&) const = default;
};

// Conversions; a failure raises EConvertError with the reason.
std::string ToString8(const ScriptValue& v);
std::u16string ToString16(const ScriptValue& v);
std::int64_t ToInteger(const ScriptValue& v);
bool ToBoolean(const ScriptValue& v);

std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);
