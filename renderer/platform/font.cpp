// The font description with change notification.

#include "font.h"

// Starts as an 11-pixel character height (a negative Height), default character set and normal
// weight; no notification is raised here.
TFont::TFont() {
  lf_.FaceName = "MS Sans Serif";
  lf_.Height = -11;
  lf_.CharSet = DEFAULT_CHARSET;
  lf_.Weight = FW_NORMAL;
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

// Another TFont is copied with its colour and raises one notification, none when it is this object
// or already equal; other sources go to the base class.
void TFont::Assign(const TPersistent* Source) {
  if (const auto* font = dynamic_cast<const TFont*>(Source)) {
    if (font == this || *font == *this) return;
    lf_ = font->lf_;
    color_ = font->color_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TFont::SetLogFont(const TLogFont& lf) {
  if (lf == lf_) return;
  lf_ = lf;
  Changed();
}

void TFont::SetName(const std::string& name) {
  if (name == lf_.FaceName) return;
  lf_.FaceName = name;
  Changed();
}

void TFont::SetHeight(std::int32_t height) {
  if (height == lf_.Height) return;
  lf_.Height = height;
  Changed();
}

void TFont::SetCharset(std::uint8_t charset) {
  if (charset == lf_.CharSet) return;
  lf_.CharSet = charset;
  Changed();
}

// Any weight of FW_BOLD or more reads as bold, so 800 and 900 do too.
TFontStyles TFont::Style() const {
  TFontStyles style = 0;
  if (lf_.Weight >= FW_BOLD) style |= fsBold;
  if (lf_.Italic) style |= fsItalic;
  if (lf_.Underline) style |= fsUnderline;
  if (lf_.StrikeOut) style |= fsStrikeOut;
  return style;
}

// The whole new description is built first so SetLogFont raises at most one notification. Example:
// weight 900 with fsBold keeps 900; 900 without fsBold becomes 400; 300 without fsBold keeps 300.
void TFont::SetStyle(TFontStyles style) {
  TLogFont next = lf_;
  next.Weight = (style & fsBold) ? FW_BOLD : FW_NORMAL;
  // Keep a heavier or lighter weight the style cannot express when the bold bit agrees.
  if (((style & fsBold) != 0) == (lf_.Weight >= FW_BOLD)) next.Weight = lf_.Weight;
  next.Italic = (style & fsItalic) ? 1 : 0;
  next.Underline = (style & fsUnderline) ? 1 : 0;
  next.StrikeOut = (style & fsStrikeOut) ? 1 : 0;
  SetLogFont(next);
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}
