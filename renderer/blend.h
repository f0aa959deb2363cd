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
  // Composition surface (the part of the mask that reaches the canvas); its
  // content between calls means nothing.
  TBitmap& WorkBmp() const { return *WorkBmp_; }

  // Paints Mask in Color at opacity Alpha percent with its top-left pixel at
  // (X, Y) of the owner canvas. Without owner canvas nothing happens.
  void Blend(std::int32_t X, std::int32_t Y, TColor Color, std::uint8_t Alpha, const TFxMask& Mask);
  // As Blend with each pixel's colour taken from ForeBmp; EInvalidForeBmp
  // (nothing drawn) unless ForeBmp is 24-bit and exactly the mask's size.
  void BlendEx(std::int32_t X, std::int32_t Y, std::uint8_t Alpha, const TFxMask& Mask);
  // BlendEx of the mask rows FirstRow .. FirstRow + ForeBmp height - 1 only,
  // ForeBmp holding the colours of just those rows (a picture rendered in
  // bands); EInvalidForeBmp unless ForeBmp is 24-bit, as wide as the mask
  // and its rows lie inside the mask.
  void BlendExRows(std::int32_t X, std::int32_t Y, std::uint8_t Alpha, const TFxMask& Mask, std::int32_t FirstRow);

 private:
  TCanvas* OwnerCanvas() const;
  // The blend of both: the part of the mask rectangle that lands on the
  // owner's target is composed on WorkBmp and copied back. Colours come from
  // Pattern (48 bytes, one colour) or, when it is null, from ForeBmp, which
  // holds mask rows from ForeFirstRow on.
  void Paint(std::int32_t X, std::int32_t Y, std::uint32_t F, const TFxMask& Mask, const std::uint8_t* Pattern,
             std::int32_t ForeFirstRow);

  std::unique_ptr<TBitmap> ForeBmp_;
  std::unique_ptr<TBitmap> WorkBmp_;
  TFxFont* OwnerFont_;
};

// Draws Graphic stretched into Rect; an icon is first drawn onto a bitmap
// filled with BackColor, so its transparent parts show BackColor.
void StretchDrawGraphic(TCanvas& Canvas, const TRect& Rect, const TGraphic& Graphic, TColor BackColor);
