// TFxFont: the canvas, mask and blender of one text engine.

#include "fx_font.h"

TFxFont::TFxFont(TCanvas* ACanvas)
    : Canvas(ACanvas), Mask_(std::make_unique<TFxMask>(this)), Blender_(std::make_unique<TFxBlend>(this)) {}

TFxFont::~TFxFont() {
  // Mask first, then Blender (members alone would go in reverse order).
  Mask_.reset();
  Blender_.reset();
}

TSize TFxFont::TextExtent(std::u16string_view Text) { return Mask_->TextExtent(Text); }

std::int32_t TFxFont::TextHeight(std::u16string_view Text) { return TextExtent(Text).cy; }

std::int32_t TFxFont::TextWidth(std::u16string_view Text) { return TextExtent(Text).cx; }
