// The settings schema table.

#include "effect_schema.h"

#include <iterator>

#include "effect_settings.h"
#include "fx_quality.h"
#include "platform/types.h"

namespace {

using enum TSettingKind;
using enum TSettingSection;

// Each entry is indexed by its enum constant, so the published names follow the enum; the entries
// themselves must stay in ordinal order, because a row's Choices are read as the values in ordinal
// order.
constexpr TSettingChoice kQualities[] = {
    {FxQualityNames[aqHigh], "rbHigh", "High"},
    {FxQualityNames[aqNormal], "rbqNormal", "Normal"},
    {FxQualityNames[aqLow], "rbLow", "Low"},
    {FxQualityNames[aqNone], "rbNone", "None"},
};

// Six entries, one per TGradualStyle. LoadFromIni uses this count as the bound, so an ordinal of 6
// or more loads as gsLeftToRight; a style added without an entry here would load as the first
// style too.
constexpr TSettingChoice kGradualStyles[] = {
    {GradualStyleNames[gsLeftToRight], "rbLeftToRight", "Left To Right"},
    {GradualStyleNames[gsRightToLeft], "rbRightToLeft", "Right To Left"},
    {GradualStyleNames[gsTopToBottom], "rbTopToBottom", "Top To Bottom"},
    {GradualStyleNames[gsBottomToTop], "rbBottomToTop", "Bottom To Top"},
    {GradualStyleNames[gsCenterToLR], "rbCenterToLR", "Center To Left Right"},
    {GradualStyleNames[gsCenterToTB], "rbCenterToTB", "Center To Top Bottom"},
};

// Four entries, one per TTextureMode. LoadFromIni maps a stored ordinal of 4 or more to tmTiled
// through this count.
constexpr TSettingChoice kTextureModes[] = {
    {TextureModeNames[tmTiled], "rbTile", "Tile"},
    {TextureModeNames[tmStretched], "rbStretched", "Stretched"},
    {TextureModeNames[tmCenter], "rbCenter", "Center"},
    {TextureModeNames[tmNormal], "rbNormal", "Normal"},
};

// Longest texts a symbol file keeps: the caption, a font name, a file path.
constexpr std::int32_t kMaxTextChars = 65536;
// For a Text row the FileRange is a length in characters, so FontName keeps at most 255 characters
// and the Value range stays unset.
constexpr std::int32_t kMaxFontNameChars = 255;
// The length limit for the TexturePicture row, which a symbol file keeps as the path of the
// picture's file.
constexpr std::int32_t kMaxPathChars = 4096;

// Designated initializers must follow TSettingRow's member order. Rows leave Section at Symbol and
// Kind at Integer unless they set them. All Symbol rows must come before all Effect rows, and the
// Effect rows must follow the INI form's key order, because EffectSettingRows is just the table's
// tail. Style has no Path, so HasPath is false for it.
constexpr TSettingRow kRows[] = {
    // --- the symbol -------------------------------------------------------------
    {.Key = "Text", .Path = "Caption", .Kind = Text, .FileRange = TSettingRange{0, kMaxTextChars}},
    {.Key = "FontName", .Path = "Font.Name", .Kind = Text, .FileRange = TSettingRange{0, kMaxFontNameChars}},
    {.Key = "Size", .Path = "Font.Height", .Transform = TSettingTransform::NegatedHeight, .Value = {1, 280},
     .BarRange = TSettingRange{0, 280}, .PanelStart = 50, .FileDefault = 50,
     .PanelControl = "seFontSize", .PanelCaption = "Size:", .PanelLabel = "laFontSize",
     .BarItem = "dxbSize", .BarCaption = "Size"},
    {.Key = "Color", .Path = "Font.Color", .Kind = Color, .FileDefault = static_cast<std::uint32_t>(clWindowText),
     .PanelControl = "spForeground", .PanelCaption = "Foreground Color:", .PanelLabel = "laForeground",
     .BarItem = "dxbForegroundColor", .BarCaption = "Foreground"},
    {.Key = "BackColor", .Path = "Effect.BackColor", .Kind = Color, .FileDefault = static_cast<std::uint32_t>(clBtnFace),
     .PanelControl = "spBackground", .PanelCaption = "Background Color:", .PanelLabel = "laBackground",
     .BarItem = "dxbBackgroundColor", .BarCaption = "Background"},
    {.Key = "Quality", .Path = "Effect.Quality", .Kind = Enumeration, .PanelStart = aqHigh, .FileDefault = aqHigh,
     .PanelControl = "TntGroupBox1", .PanelCaption = "Quality", .Choices = kQualities},
    {.Key = "Style", .Value = {0, 9999}, .PanelControl = "ievPreviewBox", .BarItem = "dxbStyle",
     .BarCaption = "Style"},
    {.Key = "TexturePicture", .Path = "Effect.FontEffect.Texture.Picture", .Kind = Picture,
     .FileRange = TSettingRange{0, kMaxPathChars}, .PanelControl = "imTexturePreview"},

    // --- the effect, in the order of its INI form -------------------------------
    {.Key = "Alpha", .Section = Effect, .Path = "Effect.FontEffect.Alpha", .Value = {0, 100}, .FileDefault = 100,
     .PanelControl = "seAlpha", .PanelCaption = "Alpha:", .PanelLabel = "laAlpha", .PanelChars = 3,
     .BarItem = "dxbOtherAlpha", .BarCaption = "Alpha", .BarChars = 3},
    {.Key = "Blur", .Section = Effect, .Path = "Effect.FontEffect.Blur", .Value = {0, 100},
     .PanelControl = "seBlur", .PanelCaption = "Blur:", .PanelLabel = "laBlur", .PanelChars = 3,
     .BarItem = "dxbOtherBlur", .BarCaption = "Blur", .BarChars = 3},
    {.Key = "Noise", .Section = Effect, .Path = "Effect.FontEffect.Noise", .Value = {0, 255},
     .PanelControl = "seNoise", .PanelCaption = "Noise:", .PanelLabel = "laNoise", .PanelChars = 3,
     .BarItem = "dxbNoise", .BarCaption = "Noise", .BarChars = 3},
    // The panel and the tool bar offer spray amounts up to 255; the effect
    // takes them as they are.
    {.Key = "Spray", .Section = Effect, .Path = "Effect.FontEffect.Spray", .Value = {0, 100},
     .PanelRange = TSettingRange{0, 255}, .BarRange = TSettingRange{0, 255}, .FileRange = TSettingRange{0, 255},
     .PanelControl = "seSpray", .PanelCaption = "Spray:", .PanelLabel = "laSpray", .PanelChars = 3,
     .BarItem = "dxbSpray", .BarCaption = "Spray", .BarChars = 3},
    {.Key = "Angle", .Section = Effect, .Path = "Effect.FontEffect.Angle", .Value = {-360, 360},
     .PanelControl = "seAngle", .PanelCaption = "Angle:", .PanelLabel = "laAngle", .PanelChars = 3,
     .BarItem = "dxbOtherAngle", .BarCaption = "Angle", .BarChars = 3},
    {.Key = "Outline", .Section = Effect, .Path = "Effect.FontEffect.Outline", .Kind = Boolean,
     .PanelControl = "cbOutline", .PanelCaption = "Outline", .BarItem = "dxbOuline", .BarCaption = "Outline"},
    {.Key = "HorzMirror", .Section = Effect, .Path = "Effect.FontEffect.HorzMirror", .Kind = Boolean,
     .PanelControl = "cbHorzMirror", .PanelCaption = "HorzMirror", .BarItem = "dxbHorzMirror",
     .BarCaption = "HorzMirror"},
    {.Key = "VertMirror", .Section = Effect, .Path = "Effect.FontEffect.VertMirror", .Kind = Boolean,
     .PanelControl = "cbVertMirror", .PanelCaption = "VertMirror", .BarItem = "dxbVertMirror",
     .BarCaption = "VertMirror"},
    {.Key = "Shadow", .Section = Effect, .Path = "Effect.FontEffect.Shadow.Enabled", .Kind = Boolean,
     .PanelControl = "cbShadow", .PanelCaption = "Show Shadow", .BarItem = "dxbShadowEnabled",
     .BarCaption = "Shadow"},
    {.Key = "ShadowAlpha", .Section = Effect, .Path = "Effect.FontEffect.Shadow.Alpha", .Value = {0, 100},
     .FileDefault = 70, .PanelControl = "seShadowAlpha", .PanelCaption = "Alpha:", .PanelLabel = "laShadowAlpha",
     .PanelChars = 3, .BarItem = "dxbAlpha", .BarCaption = "Alpha", .BarChars = 3},
    // The tool bar's shadow blur goes to 255, the panel's to 100; the scripts
    // take a larger tool bar value as 100.
    {.Key = "ShadowBlur", .Section = Effect, .Path = "Effect.FontEffect.Shadow.Blur", .Value = {0, 100},
     .BarRange = TSettingRange{0, 255}, .FileRange = TSettingRange{0, 255}, .FileDefault = 80,
     .PanelControl = "seShadowBlur", .PanelCaption = "Blur:", .PanelLabel = "laShadowBlur", .PanelChars = 3,
     .BarItem = "dxbBlur", .BarCaption = "Blur", .BarChars = 3},
    {.Key = "ShadowColor", .Section = Effect, .Path = "Effect.FontEffect.Shadow.Color", .Kind = Color,
     .FileDefault = 0x444444, .PanelControl = "spShadow", .PanelCaption = "Shadow Color:",
     .PanelLabel = "laShadowColor", .BarItem = "dxbShadowColor", .BarCaption = "Shadow Color"},
    {.Key = "ShadowOffsetX", .Section = Effect, .Path = "Effect.FontEffect.Shadow.OffsetX", .Value = {-20, 20},
     .FileDefault = 2, .PanelControl = "seOffsetX", .PanelCaption = "X Offset:", .PanelLabel = "laOffsetX",
     .PanelChars = 2, .BarItem = "dxbXOffset", .BarCaption = "X ", .BarChars = 2},
    {.Key = "ShadowOffsetY", .Section = Effect, .Path = "Effect.FontEffect.Shadow.OffsetY", .Value = {-20, 20},
     .FileDefault = 2, .PanelControl = "seOffsetY", .PanelCaption = "Y Offset:", .PanelLabel = "laOffsetY",
     .PanelChars = 2, .BarItem = "dxbYOffset", .BarCaption = "Y", .BarChars = 2},
    {.Key = "Gradual", .Section = Effect, .Path = "Effect.FontEffect.Gradual.Enabled", .Kind = Boolean,
     .PanelControl = "cbGradual", .PanelCaption = "Enable"},
    {.Key = "GradualStartColor", .Section = Effect, .Path = "Effect.FontEffect.Gradual.StartColor", .Kind = Color,
     .FileDefault = clWhite, .PanelControl = "spStartColor", .PanelCaption = "Start Color:",
     .PanelLabel = "laStartColor"},
    {.Key = "GradualEndColor", .Section = Effect, .Path = "Effect.FontEffect.Gradual.EndColor", .Kind = Color,
     .FileDefault = clBlack, .PanelControl = "spEndColor", .PanelCaption = "End Color:", .PanelLabel = "laEndColor"},
    {.Key = "GradualStyle", .Section = Effect, .Path = "Effect.FontEffect.Gradual.Style", .Kind = Enumeration,
     .PanelStart = gsLeftToRight, .FileDefault = gsLeftToRight, .Choices = kGradualStyles},
    {.Key = "Texture", .Section = Effect, .Path = "Effect.FontEffect.Texture.Enabled", .Kind = Boolean,
     .PanelControl = "cbTexture", .PanelCaption = "Enabled"},
    {.Key = "TextureMode", .Section = Effect, .Path = "Effect.FontEffect.Texture.Mode", .Kind = Enumeration,
     .PanelStart = tmTiled, .FileDefault = tmTiled, .Choices = kTextureModes},
};

// The symbol rows come first; the effect rows follow them.
constexpr std::size_t CountSymbolRows() {
  // Counts the leading Symbol rows. With the table as it stands (Text through TexturePicture) this
  // gives 8.
  std::size_t n = 0;
  while (n < std::size(kRows) && kRows[n].Section == Symbol) ++n;
  // Any Symbol row after the first Effect row makes the result 0, and that fails the static_assert
  // below.
  for (std::size_t i = n; i < std::size(kRows); ++i)
    if (kRows[i].Section != Effect) return 0;
  return n;
}
// Evaluated at compile time; EffectSettingRows skips this many rows.
constexpr std::size_t kSymbolRows = CountSymbolRows();
// Breaks the build if the sections are interleaved (count 0) or if the effect rows are not exactly
// twenty. Here that is 28 rows minus 8.
static_assert(kSymbolRows > 0 && std::size(kRows) - kSymbolRows == 20,
              "the symbol rows, then the twenty effect rows of the INI form");

// Column is a pointer to one of the row's string members, compared exactly and case-sensitively;
// the first match wins. An empty Name returns null at once, because rows without a control hold ""
// and would otherwise match it.
const TSettingRow* FindBy(std::string_view Name, const char* TSettingRow::*Column) {
  if (Name.empty()) return nullptr;
  for (const TSettingRow& row : kRows)
    if (Name == row.*Column) return &row;
  return nullptr;
}

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const TSettingRow> SettingRows() { return kRows; }

// Starts after the 8 symbol rows, so it holds the twenty effect rows in INI order.
std::span<const TSettingRow> EffectSettingRows() { return SettingRows().subspan(kSymbolRows); }

// Linear scan with SameText. The first row whose key matches wins, and null comes back when none
// does.
const TSettingRow* FindSetting(std::string_view Key) {
  for (const TSettingRow& row : kRows)
    if (SameText(row.Key, Key)) return &row;
  return nullptr;
}

// Matches the control name exactly, so "seblur" finds nothing; an empty name gives null.
const TSettingRow* FindPanelSetting(std::string_view Name) { return FindBy(Name, &TSettingRow::PanelControl); }

// Same rule as FindPanelSetting, over the BarItem column.
const TSettingRow* FindBarSetting(std::string_view Name) { return FindBy(Name, &TSettingRow::BarItem); }

namespace {

// The leading dot makes a row a switch only when "Enabled" is a whole last path segment.
constexpr std::string_view kSwitchName = ".Enabled";

}  // namespace

// Holds for the Shadow, Gradual and Texture switch rows; a row with an empty Path never qualifies.
bool TSettingRow::IsGroupSwitch() const { return std::string_view(Path).ends_with(kSwitchName); }

// A row is not in its own group, and a row that is not a switch has no group.
bool TSettingRow::IsInGroupOf(const TSettingRow& Switch) const {
  if (!Switch.IsGroupSwitch() || this == &Switch) return false;
  // Cuts "Enabled" but keeps the dot: "Effect.FontEffect.Shadow.Enabled" gives
  // "Effect.FontEffect.Shadow.". The kept dot stops a sibling such as "ShadowX" from matching.
  const std::string_view group = std::string_view(Switch.Path).substr(0, std::string_view(Switch.Path).size() -
                                                                          kSwitchName.size() + 1);
  // The match is by prefix alone, so the Texture group holds TextureMode and also the Symbol row
  // TexturePicture, whose path starts with "Effect.FontEffect.Texture.".
  return std::string_view(Path).starts_with(group);
}

// The result views the row's static string, so no copy is made.
std::string_view EffectRelativePath(const TSettingRow& Row) {
  std::string_view path = Row.Path;
  // Other paths come back whole: "Font.Height" stays "Font.Height", while
  // "Effect.FontEffect.Shadow.Blur" becomes "Shadow.Blur".
  if (path.starts_with(EffectPathPrefix)) path.remove_prefix(EffectPathPrefix.size());
  return path;
}
