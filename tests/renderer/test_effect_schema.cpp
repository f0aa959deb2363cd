// The settings schema: every path is a published property of the row's kind,
// the effect rows are the INI form, and each row's values fit together
// (defaults and start values inside their ranges, names used once).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "effect_schema.h"
#include "label.h"
#include "platform/graphic.h"
#include "platform/properties.h"

namespace {

// The property type each setting kind must be published as; pictures are published as objects.
TPropType PublishedType(TSettingKind kind) {
  switch (kind) {
    case TSettingKind::Integer: return TPropType::Integer;
    case TSettingKind::Boolean: return TPropType::Boolean;
    case TSettingKind::Color: return TPropType::Color;
    case TSettingKind::Enumeration: return TPropType::Enumeration;
    case TSettingKind::Text: return TPropType::Text;
    case TSettingKind::Picture: return TPropType::Object;
  }
  // Reached only for a value outside the listed kinds.
  return TPropType::Object;
}

// Both ends of the range are inclusive.
bool Inside(std::int64_t v, TSettingRange r) { return r.Min <= v && v <= r.Max; }

TEST(EffectSchema, EveryPathIsAPublishedPropertyOfTheRowsKind) {
  TFxLabel label;
  for (const TSettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.Key);
    if (!row.HasPath()) {
      EXPECT_EQ(row.Section, TSettingSection::Symbol);  // only the style lives in the scripts alone
      continue;
    }
    TPropRef ref;
    // Every path must resolve on a fresh label and lead to a writable property of the row's kind.
    ASSERT_NO_THROW(ref = ResolvePath(label, row.Path));
    EXPECT_EQ(ref.Info->Type, PublishedType(row.Kind));
    EXPECT_NE(ref.Info->Set, nullptr);
    if (row.Kind == TSettingKind::Enumeration) {
      std::vector<std::string> names;
      for (const TSettingChoice& choice : row.Choices) names.push_back(choice.Name);
      // Enumeration names must equal the row's choice names in the same order.
      EXPECT_EQ(ref.Info->EnumNames, names);
    }
    if (row.Kind == TSettingKind::Picture) {
      // A picture path must hold a TPicture object, not merely some persistent object.
      EXPECT_NE(dynamic_cast<TPicture*>(std::get<TPersistent*>(ref.Info->Get(*ref.Object))), nullptr);
    }
  }
}

// The effect rows are the INI form's twenty keys in its order, reached from
// the effect itself, and a new effect holds their file defaults.
TEST(EffectSchema, EffectRowsAreTheIniFormWithTheEffectsDefaults) {
  const std::vector<std::string> iniKeys = {
      "Alpha",         "Blur",          "Noise",   "Spray",             "Angle",           "Outline",
      "HorzMirror",    "VertMirror",    "Shadow",  "ShadowAlpha",       "ShadowBlur",      "ShadowColor",
      "ShadowOffsetX", "ShadowOffsetY", "Gradual", "GradualStartColor", "GradualEndColor", "GradualStyle",
      "Texture",       "TextureMode"};
  std::vector<std::string> keys;
  TFxEffect effect;
  for (const TSettingRow& row : EffectSettingRows()) {
    SCOPED_TRACE(row.Key);
    keys.push_back(row.Key);
    EXPECT_EQ(row.Section, TSettingSection::Effect);
    // Each effect path is the shared prefix followed by the row's path relative to the effect.
    EXPECT_EQ(std::string(row.Path), std::string(EffectPathPrefix) + std::string(EffectRelativePath(row)));
    const TPropRef ref = ResolvePath(effect, std::string(EffectRelativePath(row)));
    const TPropValue value = ref.Info->Get(*ref.Object);
    if (row.Kind == TSettingKind::Boolean)
      EXPECT_EQ(std::get<bool>(value), row.FileDefault != 0);
    else if (row.Kind == TSettingKind::Color)
      EXPECT_EQ(static_cast<std::uint32_t>(std::get<std::int64_t>(value)), row.FileDefault);
    else
      EXPECT_EQ(std::get<std::int64_t>(value), row.FileDefault);
  }
  EXPECT_EQ(keys, iniKeys);
  EXPECT_EQ(SettingRows().size() - EffectSettingRows().size(), 8u);  // text, font, size, colours, quality, style, picture
}

TEST(EffectSchema, DefaultsAndStartValuesLieInTheirRanges) {
  for (const TSettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.Key);
    switch (row.Kind) {
      case TSettingKind::Integer:
        // Every integer row's file default must lie inside its file limits.
        EXPECT_TRUE(Inside(row.FileDefault, row.FileLimits()));
        EXPECT_LE(row.Value.Min, row.Value.Max);
        // The panel start value is checked only for rows that appear on the panel and have a path.
        if (row.OnPanel() && row.HasPath()) {
          EXPECT_TRUE(Inside(row.PanelStart, row.PanelLimits()));
        }
        break;
      case TSettingKind::Boolean:
        EXPECT_TRUE(row.FileDefault == 0 || row.FileDefault == 1);
        EXPECT_TRUE(row.PanelStart == 0 || row.PanelStart == 1);
        break;
      case TSettingKind::Enumeration:
        EXPECT_GE(row.Choices.size(), 2u);
        // An enumeration default is an index into its choices, from 0 to count - 1.
        EXPECT_TRUE(Inside(row.FileDefault, {0, static_cast<std::int32_t>(row.Choices.size()) - 1}));
        EXPECT_TRUE(Inside(row.PanelStart, {0, static_cast<std::int32_t>(row.Choices.size()) - 1}));
        break;
      case TSettingKind::Color:
        // A colour default is either a plain 24-bit value or within 0x80000000 to 0x800000FF.
        EXPECT_TRUE(row.FileDefault <= 0xFFFFFF || (row.FileDefault >= 0x80000000 && row.FileDefault <= 0x800000FF));
        break;
      case TSettingKind::Text:
      case TSettingKind::Picture:
        // Text and picture rows have no numeric default; their limits run from 0 to a positive
        // maximum.
        EXPECT_EQ(row.FileDefault, 0);
        EXPECT_EQ(row.FileLimits().Min, 0);
        EXPECT_GT(row.FileLimits().Max, 0);
        break;
    }
    if (row.OnBar()) {
      EXPECT_STRNE(row.BarCaption, "");
    }
  }
}

// The three switched groups and the values each switch covers.
TEST(EffectSchema, GroupSwitchesAndTheirValues) {
  // Builds, for each group switch, the set of keys that belong to its group.
  std::map<std::string, std::set<std::string>> groups;
  for (const TSettingRow& row : SettingRows())
    if (row.IsGroupSwitch())
      for (const TSettingRow& value : SettingRows())
        if (value.IsInGroupOf(row)) groups[row.Key].insert(value.Key);
  const std::map<std::string, std::set<std::string>> expected = {
      {"Shadow", {"ShadowAlpha", "ShadowBlur", "ShadowColor", "ShadowOffsetX", "ShadowOffsetY"}},
      {"Gradual", {"GradualStartColor", "GradualEndColor", "GradualStyle"}},
      {"Texture", {"TexturePicture", "TextureMode"}},
  };
  EXPECT_EQ(groups, expected);
  // A row never counts as a member of its own group.
  EXPECT_FALSE(FindSetting("Alpha")->IsInGroupOf(*FindSetting("Alpha")));
}

TEST(EffectSchema, KeysAndControlNamesAreUsedOnceAndFound) {
  std::set<std::string> keys, names;
  for (const TSettingRow& row : SettingRows()) {
    // Keys are unique, and FindSetting returns the row object itself, not a copy.
    EXPECT_TRUE(keys.insert(row.Key).second) << row.Key;
    EXPECT_EQ(FindSetting(row.Key), &row);
    if (row.OnPanel()) {
      // Panel controls, panel labels, bar items and choice controls share one set of names, so no
      // name can appear twice across them.
      EXPECT_TRUE(names.insert(row.PanelControl).second) << row.PanelControl;
      EXPECT_EQ(FindPanelSetting(row.PanelControl), &row);
    }
    if (*row.PanelLabel) {
      EXPECT_TRUE(names.insert(row.PanelLabel).second) << row.PanelLabel;
    }
    if (row.OnBar()) {
      EXPECT_TRUE(names.insert(row.BarItem).second) << row.BarItem;
      EXPECT_EQ(FindBarSetting(row.BarItem), &row);
    }
    for (const TSettingChoice& choice : row.Choices) EXPECT_TRUE(names.insert(choice.PanelControl).second);
  }
  // Lookup by key ignores letter case.
  EXPECT_EQ(FindSetting("shadowblur"), FindSetting("ShadowBlur"));
  EXPECT_EQ(FindSetting("Bogus"), nullptr);
  EXPECT_EQ(FindPanelSetting(""), nullptr);
  // The name seShadowBlur is not registered as a bar item, so the lookup returns null.
  EXPECT_EQ(FindBarSetting("seShadowBlur"), nullptr);
}

}  // namespace
