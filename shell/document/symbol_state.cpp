/*
 * Compares two symbol states key by key, turns a setting key into the name the user sees, and
 * names an undo step from the keys it changed. ChangedKeys walks both sorted maps together in one
 * pass, and its list is what StepName expects; StepName hands a single key to SettingName.
 */
#include "symbol_state.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>

namespace {

// Pairs a key with its untranslated name, marked for the "SymbolState" translation context;
// SettingName translates the name when the key is looked up.
struct TNamedKey {
  const char* key;
  const char* name;
};

// Keys whose words alone would not say it: the rest are split at their
// capitals ("ShadowOffsetX" is "Shadow Offset X").
constexpr TNamedKey kNamedKeys[] = {
    {"Text", QT_TRANSLATE_NOOP("SymbolState", "Symbol Text")},
    {"FontName", QT_TRANSLATE_NOOP("SymbolState", "Font")},
    {"Color", QT_TRANSLATE_NOOP("SymbolState", "Foreground Color")},
    {"BackColor", QT_TRANSLATE_NOOP("SymbolState", "Background Color")},
    {"Shadow", QT_TRANSLATE_NOOP("SymbolState", "Show Shadow")},
    {"Gradual", QT_TRANSLATE_NOOP("SymbolState", "Gradual Fill")},
    {"Texture", QT_TRANSLATE_NOOP("SymbolState", "Texture Fill")},
    {"HorzMirror", QT_TRANSLATE_NOOP("SymbolState", "Horizontal Mirror")},
    {"VertMirror", QT_TRANSLATE_NOOP("SymbolState", "Vertical Mirror")},
};

}  // namespace

// A sorted merge: std::map iterates in key order, so at each step the smaller key belongs to one
// side only, and equal keys are compared by value. For before {A:1, C:2} and after {B:1, C:3}, the
// result is A, B, C.
std::vector<std::string> ChangedKeys(const TSymbolState& before, const TSymbolState& after) {
  std::vector<std::string> keys;
  auto b = before.values.begin(), a = after.values.begin();
  while (b != before.values.end() || a != after.values.end()) {
    // Take from before when after is used up or before's key is the smaller one.
    if (a == after.values.end() || (b != before.values.end() && b->first < a->first)) {
      keys.push_back((b++)->first);
    } else if (b == before.values.end() || a->first < b->first) {
      keys.push_back((a++)->first);
    } else {
      if (b->second != a->second) keys.push_back(b->first);
      ++a;
      ++b;
    }
  }
  return keys;
}

// The named keys are searched first and only they are translated; any other key gets a space
// before each capital except its first character, so "ShadowBlur" gives "Shadow Blur" and "HTML"
// would give "H T M L".
QString SettingName(const std::string& key) {
  for (const TNamedKey& named : kNamedKeys)
    if (key == named.key) return QCoreApplication::translate("SymbolState", named.name);
  QString words;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // The cast to unsigned char keeps std::isupper defined for bytes above 127.
    const bool capital = std::isupper(static_cast<unsigned char>(key[i])) != 0;
    if (i > 0 && capital) words += QLatin1Char(' ');
    words += QLatin1Char(key[i]);
  }
  return words;
}

// An empty list reaches the last line and gives "Settings".
QString StepName(const std::vector<std::string>& keys) {
  if (keys.size() == 1) return SettingName(keys.front());
  const bool style = std::find(keys.begin(), keys.end(), "Style") != keys.end();
  const bool only_style_and_font = std::all_of(keys.begin(), keys.end(), [](const std::string& key) {
    return key == "Style" || key == "FontName";
  });
  // Both tests must hold: {FontName, Style} gives SettingName("Style"), which is "Style" because
  // that key is not in the named table; {FontName, Text} gives "Settings".
  if (style && only_style_and_font) return SettingName("Style");
  return QCoreApplication::translate("SymbolState", "Settings");
}
