#pragma once
// Font description: the fields of a logical font plus a colour. The canvas
// holds one as its current font; text extent and output read it.

#include <cstdint>
#include <functional>
#include <string>

#include "persistent.h"

// Character sets (the logical font's lfCharSet).
constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr std::uint8_t SHIFTJIS_CHARSET = 128;
constexpr std::uint8_t HANGUL_CHARSET = 129;
constexpr std::uint8_t GB2312_CHARSET = 134;
constexpr std::uint8_t CHINESEBIG5_CHARSET = 136;

constexpr std::int32_t FW_NORMAL = 400;
constexpr std::int32_t FW_BOLD = 700;

struct TLogFont {
  std::int32_t Height = 0;       // < 0: character (em) height in pixels; > 0: cell height; 0: default
  std::int32_t Width = 0;        // average character width; 0 = natural
  std::int32_t Escapement = 0;   // tenths of a degree, counter-clockwise
  std::int32_t Orientation = 0;  // tenths of a degree
  std::int32_t Weight = FW_NORMAL;
  std::uint8_t Italic = 0;
  std::uint8_t Underline = 0;
  std::uint8_t StrikeOut = 0;
  std::uint8_t CharSet = DEFAULT_CHARSET;
  std::uint8_t OutPrecision = 0;
  std::uint8_t ClipPrecision = 0;
  std::uint8_t Quality = 0;
  std::uint8_t PitchAndFamily = 0;
  std::string FaceName;  // UTF-8
  bool operator==(const TLogFont&) const = default;
};

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;  // set of TFontStyle bits

// A font: the logical description plus the drawing colour. Every real change
// raises OnChange (the label re-renders on it).
class TFont : public TPersistent {
 public:
  TFont();
  const char* ClassName() const override { return "TFont"; }
  void Assign(const TPersistent* Source) override;

  const TLogFont& LogFont() const { return lf_; }
  // Replaces the whole description (a font created from a description).
  void SetLogFont(const TLogFont& lf);

  const std::string& Name() const { return lf_.FaceName; }
  void SetName(const std::string& name);
  std::int32_t Height() const { return lf_.Height; }
  void SetHeight(std::int32_t height);
  std::uint8_t Charset() const { return lf_.CharSet; }
  void SetCharset(std::uint8_t charset);
  TFontStyles Style() const;
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  bool operator==(const TFont& o) const { return lf_ == o.lf_ && color_ == o.color_; }

  std::function<void()> OnChange;

 private:
  void Changed();
  TLogFont lf_;
  TColor color_ = clWindowText;
};
