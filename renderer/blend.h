#pragma once
// TFxBlend paints a glyph mask onto its owner's canvas: each mask value is
// the opacity of a colour (Blend) or of the matching ForeBmp pixel (BlendEx)
// over the background, composed on a 24-bit work bitmap and copied back in
// one piece. StretchDrawGraphic draws a picture stretched into a rectangle.

#include <cstdint>
#include <memory>

#include "mask.h"
#include "platform/persistent.h"
#include "platform/pixel_ops.h"
#include "platform/types.h"

class TBitmap;
class TCanvas;
class TFxFont;
class TGraphic;

// Raised by BlendEx when ForeBmp does not match the mask or is not 24-bit.
class EInvalidForeBmp : public Exception {
 public:
  EInvalidForeBmp() : Exception("Invalid foreground bitmap!") {}
  const char* ClassName() const override { return "EInvalidForeBmp"; }
};

class TFxBlend : public TPersistent {
 public:
  // Creates the 24-bit ForeBmp and WorkBmp. OwnerFont may be null.
  explicit TFxBlend(TFxFont* OwnerFont);
  ~TFxBlend() override;
  TFxBlend(const TFxBlend&) = delete;
  TFxBlend& operator=(const TFxBlend&) = delete;

  const char* ClassName() const override { return "TFxBlend"; }
  // From another TFxBlend: ForeBmp becomes a copy of its ForeBmp. Any other
  // source raises the assignment error.
  void Assign(const TPersistent* Source) override;

  // Per-pixel colours for BlendEx (filled by the text engine).
  TBitmap& ForeBmp() const { return *ForeBmp_; }
  // Composition surface; its content between calls means nothing.
  TBitmap& WorkBmp() const { return *WorkBmp_; }

  // Paints Mask in Color at opacity Alpha percent with its top-left pixel at
  // (X, Y) of the owner canvas. Without owner canvas nothing happens.
  void Blend(std::int32_t X, std::int32_t Y, TColor Color, std::uint8_t Alpha, const TFxMask& Mask);
  // As Blend with each pixel's colour taken from ForeBmp; EInvalidForeBmp
  // (nothing drawn) unless ForeBmp is 24-bit and exactly the mask's size.
  void BlendEx(std::int32_t X, std::int32_t Y, std::uint8_t Alpha, const TFxMask& Mask);

 private:
  TCanvas* OwnerCanvas() const;
  void BringBackground(TCanvas& Owner, std::int32_t X, std::int32_t Y, const TFxMask& Mask);

  std::unique_ptr<TBitmap> ForeBmp_;
  std::unique_ptr<TBitmap> WorkBmp_;
  TFxFont* OwnerFont_;
};

// Draws Graphic stretched into Rect; an icon is first drawn onto a bitmap
// filled with BackColor, so its transparent parts show BackColor.
void StretchDrawGraphic(TCanvas& Canvas, const TRect& Rect, const TGraphic& Graphic, TColor BackColor);
