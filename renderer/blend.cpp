// Mask blending onto the owner canvas, and StretchDrawGraphic.

#include "blend.h"

#include "bitmap.h"
#include "canvas.h"
#include "fx_font.h"
#include "graphic.h"

TFxBlend::TFxBlend(TFxFont* OwnerFont)
    : ForeBmp_(std::make_unique<TBitmap>(pf24bit)), WorkBmp_(std::make_unique<TBitmap>(pf24bit)),
      OwnerFont_(OwnerFont) {}

TFxBlend::~TFxBlend() = default;

void TFxBlend::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFxBlend*>(Source);
  if (!src) return TPersistent::Assign(Source);
  if (src != this) ForeBmp_->Assign(src->ForeBmp_.get());
}

TCanvas* TFxBlend::OwnerCanvas() const { return OwnerFont_ ? OwnerFont_->Canvas : nullptr; }

// WorkBmp becomes the mask's size and receives the background: a solid owner
// brush fills it with the brush colour, any other style copies the owner
// canvas under the mask rectangle (clipped; uncovered parts never reach the
// canvas because the final copy is clipped the same way).
void TFxBlend::BringBackground(TCanvas& Owner, std::int32_t X, std::int32_t Y, const TFxMask& Mask) {
  WorkBmp_->SetSize(Mask.Width(), Mask.Height());
  TCanvas& work = WorkBmp_->Canvas();
  work.Brush = Owner.Brush;
  if (work.Brush.Style == bsSolid)
    work.FillRect(Rect(0, 0, Mask.Width(), Mask.Height()));
  else
    work.BitBlt(0, 0, Mask.Width(), Mask.Height(), Owner, X, Y);
}

void TFxBlend::Blend(std::int32_t X, std::int32_t Y, TColor Color, std::uint8_t Alpha, const TFxMask& Mask) {
  TCanvas* owner = OwnerCanvas();
  if (!owner) return;
  const TRGB rgb = ColorToRGB(Color);
  const std::uint32_t F = AlphaFactor(Alpha);
  BringBackground(*owner, X, Y, Mask);
  // F = 0 makes every weight 0: the background is the result.
  if (F != 0) {
    for (std::int32_t y = 0; y < Mask.Height(); ++y) {
      const std::uint8_t* m = Mask.ScanLine(y);
      std::uint8_t* px = WorkBmp_->ScanLine(y);
      for (std::int32_t x = 0; x < Mask.Width(); ++x, px += 3) {
        const std::uint32_t w = MaskWeight(m[x], F);
        // Transparent and opaque pixels (most of a glyph) need no mixing.
        if (w == 0) continue;
        if (w == 255) {
          px[0] = rgb.b, px[1] = rgb.g, px[2] = rgb.r;
          continue;
        }
        px[0] = MixToward(px[0], rgb.b, w);
        px[1] = MixToward(px[1], rgb.g, w);
        px[2] = MixToward(px[2], rgb.r, w);
      }
    }
  }
  owner->BitBlt(X, Y, Mask.Width(), Mask.Height(), WorkBmp_->Canvas(), 0, 0);
}

void TFxBlend::BlendEx(std::int32_t X, std::int32_t Y, std::uint8_t Alpha, const TFxMask& Mask) {
  TCanvas* owner = OwnerCanvas();
  if (!owner) return;
  if (ForeBmp_->Width() != Mask.Width() || ForeBmp_->Height() != Mask.Height() || ForeBmp_->PixelFormat() != pf24bit)
    throw EInvalidForeBmp();
  const std::uint32_t F = AlphaFactor(Alpha);
  BringBackground(*owner, X, Y, Mask);
  // F = 0 makes every weight 0: the background is the result.
  if (F != 0) {
    for (std::int32_t y = 0; y < Mask.Height(); ++y) {
      const std::uint8_t* m = Mask.ScanLine(y);
      const std::uint8_t* fore = ForeBmp_->ScanLine(y);
      std::uint8_t* px = WorkBmp_->ScanLine(y);
      for (std::int32_t x = 0; x < Mask.Width(); ++x, px += 3, fore += 3) {
        const std::uint32_t w = MaskWeight(m[x], F);
        // Transparent and opaque pixels (most of a glyph) need no mixing.
        if (w == 0) continue;
        if (w == 255) {
          px[0] = fore[0], px[1] = fore[1], px[2] = fore[2];
          continue;
        }
        px[0] = MixToward(px[0], fore[0], w);
        px[1] = MixToward(px[1], fore[1], w);
        px[2] = MixToward(px[2], fore[2], w);
      }
    }
  }
  owner->BitBlt(X, Y, Mask.Width(), Mask.Height(), WorkBmp_->Canvas(), 0, 0);
}

void StretchDrawGraphic(TCanvas& Canvas, const TRect& Rect, const TGraphic& Graphic, TColor BackColor) {
  if (!Graphic.IsIcon()) {
    Canvas.StretchDraw(Rect, Graphic);
    return;
  }
  // An icon goes through a bitmap of the back colour so that its transparent
  // parts show BackColor after stretching.
  TBitmap back(pf24bit);
  back.Canvas().Brush = TBrush{BackColor, bsSolid};
  back.SetSize(Graphic.Width(), Graphic.Height());
  back.Canvas().FillRect(::Rect(0, 0, Graphic.Width(), Graphic.Height()));
  back.Canvas().Draw(0, 0, Graphic);
  Canvas.StretchDraw(Rect, back);
}
