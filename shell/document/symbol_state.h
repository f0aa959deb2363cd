#pragma once
// The settings of one symbol as plain values: one value per row of the
// settings table, named by the row's key ("Text", "ShadowBlur", "Style"...).
// Undo steps keep two of them; a step is named after the keys that differ.

#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

// A number (integers, colours), a switch, or a text (texts, font and
// picture names, enumeration value names).
using TStateValue = std::variant<std::int64_t, bool, std::string>;

struct TSymbolState {
  std::map<std::string, TStateValue> values;
  bool operator==(const TSymbolState&) const = default;
};

// The keys whose values differ, in key order; a key only one side has
// counts as differing.
std::vector<std::string> ChangedKeys(const TSymbolState& before, const TSymbolState& after);

// What the user calls the setting of a key: "Symbol Text" for "Text",
// "Shadow Blur" for "ShadowBlur", "Foreground Color" for "Color".
QString SettingName(const std::string& key);

// The name of a step that changed these keys: the setting's name for one
// key, "Style" when a style change brought its font along, else "Settings".
QString StepName(const std::vector<std::string>& keys);
