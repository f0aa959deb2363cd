#pragma once
// The settings schema: one row per setting of a symbol (text, font, size,
// colours, quality, style, texture picture) and per effect setting (the
// twenty keys of the effect's INI form), saying how every consumer names,
// shows and limits it. The effect's INI form, the command-line renderer, the
// symbol files, the scripts' control maps (through a generated Python module)
// and the window's settings controls are all made from this one table.
//
// Where consumers limit a value differently on purpose (the panel's spray
// goes to 255 while the published type holds 0..100; the tool bar's shadow
// blur goes to 255 while the panel's stops at 100), the row says so in the
// consumer's own range; an unset range is the value range.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class TSettingKind : std::uint8_t {
  Integer,      // a whole number in a range
  Boolean,      // a switch
  Color,        // a TColor: 0x00BBGGRR or a system colour
  Enumeration,  // one of the row's Choices, published by value name
  Text,         // a UTF-8 text; the file range limits its length in characters
  Picture,      // a picture, kept in a symbol file as the path of its file
};

// The section of a symbol file a row belongs to. The Effect rows, in table
// order, are also the keys of the effect's INI form.
enum class TSettingSection : std::uint8_t { Symbol, Effect };

// How the published property holds the setting's value.
enum class TSettingTransform : std::uint8_t {
  None,
  // A character height in pixels: the property (Font.Height) is set to its
  // negative and read back as its absolute value.
  NegatedHeight,
};

struct TSettingRange {
  std::int32_t Min = 0, Max = 0;
  bool operator==(const TSettingRange&) const = default;
};

// One value of an enumeration and the settings panel's radio button for it.
struct TSettingChoice {
  const char* Name;          // the published value name, "gsLeftToRight"
  const char* PanelControl;  // the radio button, "rbLeftToRight"
  const char* PanelCaption;  // its caption, "Left To Right"
};

struct TSettingRow {
  const char* Key;  // INI and symbol-file key
  TSettingSection Section = TSettingSection::Symbol;
  const char* Path = "";  // published property path from the label; "" for none
  TSettingKind Kind = TSettingKind::Integer;
  TSettingTransform Transform = TSettingTransform::None;
  TSettingRange Value{};  // Integer: what the published type holds
  // Integer: the consumers' own ranges; Text and Picture: FileRange is the
  // length in characters. Unset: the value range.
  std::optional<TSettingRange> PanelRange{}, BarRange{}, FileRange{};
  // Panel start: spin value, 1 for a checked box, ordinal of the chosen radio.
  std::int32_t PanelStart = 0;
  // File default: a number, 0 or 1, a colour (as an unsigned 32-bit value)
  // or an enumeration ordinal; the default of a text or picture is empty.
  std::int64_t FileDefault = 0;
  const char* PanelControl = "";  // the panel's control ("" for none)
  const char* PanelCaption = "";  // its caption, or the text of the label beside it
  const char* PanelLabel = "";    // the label beside it ("" for none)
  std::int32_t PanelChars = 0;    // most characters that can be typed (0 = no limit)
  const char* BarItem = "";       // the tool bar's item ("" for none)
  const char* BarCaption = "";    // its caption and hint
  std::int32_t BarChars = 0;      // most characters that can be typed (0 = no limit)
  std::span<const TSettingChoice> Choices{};  // Enumeration: the values in ordinal order

  TSettingRange PanelLimits() const { return PanelRange.value_or(Value); }
  TSettingRange BarLimits() const { return BarRange.value_or(Value); }
  TSettingRange FileLimits() const { return FileRange.value_or(Value); }
  bool HasPath() const { return *Path != '\0'; }
  bool OnPanel() const { return *PanelControl != '\0'; }
  bool OnBar() const { return *BarItem != '\0'; }
  // The switch of a settings group (shadow, gradient, texture): the
  // Enabled property of the group's object.
  bool IsGroupSwitch() const;
  // One of the other values of the group that Switch switches.
  bool IsInGroupOf(const TSettingRow& Switch) const;
};

// Every row: the symbol rows, then the effect rows in the INI form's order.
std::span<const TSettingRow> SettingRows();
// The effect rows alone, in the INI form's order.
std::span<const TSettingRow> EffectSettingRows();
// The row of Key (ASCII case ignored), or null.
const TSettingRow* FindSetting(std::string_view Key);
// The row shown by the panel control or tool bar item Name, or null.
const TSettingRow* FindPanelSetting(std::string_view Name);
const TSettingRow* FindBarSetting(std::string_view Name);

// "Effect.FontEffect.": the label's path to its effect, which every effect
// row's path starts with.
inline constexpr std::string_view EffectPathPrefix = "Effect.FontEffect.";
// An effect row's path from the effect itself ("Shadow.Blur").
std::string_view EffectRelativePath(const TSettingRow& Row);
