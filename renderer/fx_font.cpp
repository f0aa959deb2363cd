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

// ---------------------------------------------------------------------------
// TFxFontEx

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/graphic.h"
#include "platform/random.h"

namespace {

// One noise sample for amplitude N: Random(N) - N div 2, in -(N div 2) .. N - 1 - N div 2.
inline std::int32_t NoiseDelta(std::int32_t N) { return Random(N) - N / 2; }

// Installs a copy of the canvas font rotated by Angle (escapement Angle x 10)
// and gives the original back when it goes out of scope, also on failure.
class TRotatedFont {
 public:
  TRotatedFont(TCanvas& Canvas, TAngle Angle) : canvas_(Canvas) {
    saved_.Assign(&Canvas.Font);
    TLogFont lf = Canvas.Font.LogFont();
    lf.Escapement = static_cast<std::int32_t>(Angle) * 10;
    Canvas.Font.SetLogFont(lf);
  }
  ~TRotatedFont() { canvas_.Font.Assign(&saved_); }
  TRotatedFont(const TRotatedFont&) = delete;
  TRotatedFont& operator=(const TRotatedFont&) = delete;

 private:
  TCanvas& canvas_;
  TFont saved_;
};

// Gives the canvas brush back the style it had at construction.
class TBrushStyleGuard {
 public:
  explicit TBrushStyleGuard(TCanvas& Canvas) : canvas_(Canvas), style_(Canvas.Brush.Style) {}
  ~TBrushStyleGuard() { canvas_.Brush.Style = style_; }
  TBrushStyleGuard(const TBrushStyleGuard&) = delete;
  TBrushStyleGuard& operator=(const TBrushStyleGuard&) = delete;

 private:
  TCanvas& canvas_;
  TBrushStyle style_;
};

bool IsHorizontal(TGradualStyle Style) {
  return Style == gsLeftToRight || Style == gsRightToLeft || Style == gsCenterToLR;
}

}  // namespace

TFxFontEx::TFxFontEx(TCanvas* ACanvas) : TFxFont(ACanvas), Effect_(std::make_unique<TFxEffect>()) {}

TFxFontEx::~TFxFontEx() { Effect_.reset(); }

TSize TFxFontEx::TextExtent(std::u16string_view Text) {
  TSize size;
  if (Effect_->Angle() != 0 && Canvas) {
    TRotatedFont rotated(*Canvas, Effect_->Angle());
    size = TFxFont::TextExtent(Text);
  } else {
    size = TFxFont::TextExtent(Text);
  }
  const TFxShadow& shadow = *Effect_->Shadow();
  if (shadow.Enabled()) {
    size.cx += std::abs(static_cast<std::int32_t>(shadow.OffsetX()));
    size.cy += std::abs(static_cast<std::int32_t>(shadow.OffsetY()));
  }
  return size;
}

TPoint TFxFontEx::GetShadowPoint() const {
  const TFxShadow& shadow = *Effect_->Shadow();
  if (!shadow.Enabled()) return TPoint{0, 0};
  return TPoint{std::max<std::int32_t>(shadow.OffsetX(), 0), std::max<std::int32_t>(shadow.OffsetY(), 0)};
}

TPoint TFxFontEx::GetTextPoint() const {
  const TFxShadow& shadow = *Effect_->Shadow();
  if (!shadow.Enabled()) return TPoint{0, 0};
  return TPoint{std::max<std::int32_t>(-shadow.OffsetX(), 0), std::max<std::int32_t>(-shadow.OffsetY(), 0)};
}

void TFxFontEx::TextOut(std::int32_t X, std::int32_t Y, std::u16string_view Text) {
  if (!Canvas || Text.empty()) return;
  TCanvas& canvas = *Canvas;
  TFxEffect& effect = *Effect_;
  const TFxShadow& shadow = *effect.Shadow();

  std::unique_ptr<TRotatedFont> rotated;
  if (effect.Angle() != 0) rotated = std::make_unique<TRotatedFont>(canvas, effect.Angle());

  // Offsets are at most 128 and positions stay in 64 bits until clamped by
  // the blender's clipping.
  const auto shift = [](std::int32_t base, std::int32_t d) { return SaturateInt32(std::int64_t{base} + d); };
  const TPoint textPoint = GetTextPoint(), shadowPoint = GetShadowPoint();
  const TPoint textPos{shift(X, textPoint.X), shift(Y, textPoint.Y)};
  const TPoint shadowPos{shift(X, shadowPoint.X), shift(Y, shadowPoint.Y)};

  TFxMask& mask = *Mask();
  mask.DrawMask(Text);
  if (effect.Outline()) mask.Outline();
  if (effect.Spray() > 0) mask.Spray(effect.Spray());
  if (effect.HorzMirror()) mask.HorzMirror();
  if (effect.VertMirror()) mask.VertMirror();

  TBrushStyleGuard brush(canvas);
  if (shadow.Enabled()) {
    TFxMask copy(this);
    copy.Assign(&mask);
    if (shadow.Blur() > 0) copy.Blur(shadow.Blur());
    Blender()->Blend(shadowPos.X, shadowPos.Y, shadow.Color(), ShadowAlpha(effect.Alpha(), shadow.Alpha()), copy);
    canvas.Brush.Style = bsClear;
  }

  if (effect.Blur() > 0) mask.Blur(effect.Blur());

  const TFxTexture& texture = *effect.Texture();
  const TGraphic* picture = texture.Picture() ? texture.Picture()->Graphic() : nullptr;
  if (texture.Enabled() && picture && !picture->Empty()) {
    FillTexture();
    if (effect.Noise() > 0) AddNoise(effect.Noise());
    Blender()->BlendEx(textPos.X, textPos.Y, effect.Alpha(), mask);
  } else if (effect.Gradual()->Enabled()) {
    FillGradual();
    if (effect.Noise() > 0) AddNoise(effect.Noise());
    Blender()->BlendEx(textPos.X, textPos.Y, effect.Alpha(), mask);
  } else if (effect.Noise() > 0) {
    FillNoise();
    Blender()->BlendEx(textPos.X, textPos.Y, effect.Alpha(), mask);
  } else {
    Blender()->Blend(textPos.X, textPos.Y, canvas.Font.Color(), effect.Alpha(), mask);
  }
  // The brush style (changed only by the shadow) and then the font are given
  // back by the guards, in that order.
}

void TFxFontEx::FillGradual() {
  const TFxGradual& gradual = *Effect_->Gradual();
  if (!Canvas || !gradual.Enabled()) return;
  TBitmap& fore = Blender()->ForeBmp();
  const std::int32_t W = Mask()->Width(), H = Mask()->Height();
  fore.SetSize(W, H);
  if (W <= 0 || H <= 0) return;

  const TGradualStyle style = gradual.Style();
  const bool horizontal = IsHorizontal(style);
  const bool centre = style == gsCenterToLR || style == gsCenterToTB;
  const std::int32_t L = horizontal ? W : H;
  const std::int32_t N = centre ? (L + 1) / 2 : L;
  const bool forward = style == gsLeftToRight || style == gsTopToBottom;
  const TRGB c1 = ColorToRGB(forward ? gradual.StartColor() : gradual.EndColor());
  const TRGB c2 = ColorToRGB(forward ? gradual.EndColor() : gradual.StartColor());

  // The ramp as ready pixels (blue, green, red), so a horizontal row is one copy.
  std::vector<std::uint8_t> ramp(static_cast<std::size_t>(L) * 3);
  for (std::int32_t i = 0; i < N; ++i) {
    std::uint8_t* p = &ramp[static_cast<std::size_t>(i) * 3];
    p[0] = RampChannel(c1.b, c2.b, i, N);
    p[1] = RampChannel(c1.g, c2.g, i, N);
    p[2] = RampChannel(c1.r, c2.r, i, N);
  }
  if (centre)
    for (std::int32_t i = 0; i < N; ++i)
      std::copy_n(&ramp[static_cast<std::size_t>(i) * 3], 3, &ramp[static_cast<std::size_t>(L - 1 - i) * 3]);
  // gsRightToLeft and gsBottomToTop run from the far edge: P[x] already holds
  // EndColor at 0 and approaches StartColor at the far edge.

  if (horizontal) {
    for (std::int32_t y = 0; y < H; ++y) std::copy(ramp.begin(), ramp.end(), fore.ScanLine(y));
  } else {
    for (std::int32_t y = 0; y < H; ++y) {
      std::uint8_t* row = fore.ScanLine(y);
      const std::uint8_t* p = &ramp[static_cast<std::size_t>(y) * 3];
      for (std::int32_t x = 0; x < W; ++x, row += 3) row[0] = p[0], row[1] = p[1], row[2] = p[2];
    }
  }
}

void TFxFontEx::FillNoise() {
  if (!Canvas) return;
  TBitmap& fore = Blender()->ForeBmp();
  const std::int32_t W = Mask()->Width(), H = Mask()->Height();
  fore.SetSize(W, H);
  const TRGB c = ColorToRGB(Canvas->Font.Color());
  const std::int32_t N = Effect_->Noise();
  for (std::int32_t y = 0; y < H; ++y) {
    std::uint8_t* row = fore.ScanLine(y);
    for (std::int32_t x = 0; x < W; ++x, row += 3) {
      // Drawn in the order red, green, blue; stored blue, green, red.
      row[2] = Clamp255(c.r + NoiseDelta(N));
      row[1] = Clamp255(c.g + NoiseDelta(N));
      row[0] = Clamp255(c.b + NoiseDelta(N));
    }
  }
}

void TFxFontEx::AddNoise(std::uint8_t Amount) {
  TBitmap& fore = Blender()->ForeBmp();
  const std::int32_t bytes = fore.Width() * 3;
  for (std::int32_t y = 0; y < fore.Height(); ++y) {
    std::uint8_t* row = fore.ScanLine(y);
    for (std::int32_t i = 0; i < bytes; ++i) row[i] = Clamp255(row[i] + NoiseDelta(Amount));
  }
}

void TFxFontEx::FillTexture() {
  const TFxTexture& texture = *Effect_->Texture();
  if (!Canvas || !texture.Enabled() || !texture.Picture()) return;
  TBitmap& fore = Blender()->ForeBmp();
  const std::int32_t W = Mask()->Width(), H = Mask()->Height();
  fore.SetSize(W, H);
  const TColor textColor = Canvas->Font.Color();
  TCanvas& target = fore.Canvas();
  target.Brush = TBrush{textColor, bsSolid};
  target.FillRect(Rect(0, 0, W, H));

  const TGraphic* graphic = texture.Picture()->Graphic();
  // A missing graphic leaves the plain text colour.
  if (!graphic) return;
  switch (texture.Mode()) {
    case tmTiled:
      DrawTiled(target, Rect(0, 0, W, H), graphic);
      break;
    case tmStretched:
      if (!graphic->Empty()) StretchDrawGraphic(target, Rect(0, 0, W, H), *graphic, textColor);
      break;
    case tmCenter:
      target.Draw((W - graphic->Width()) / 2, (H - graphic->Height()) / 2, *graphic);
      break;
    case tmNormal:
      target.Draw(0, 0, *graphic);
      break;
    default:
      // A mode outside the enumeration draws nothing over the text colour.
      break;
  }
}

void TFxFontEx::DrawTiled(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  const std::int64_t GW = Graphic->Width(), GH = Graphic->Height();
  const std::int64_t rows = (static_cast<std::int64_t>(Rect.Bottom) - Rect.Top) / GH + 1;
  const std::int64_t cols = (static_cast<std::int64_t>(Rect.Right) - Rect.Left) / GW + 1;
  // Only tiles that reach the target can change a pixel: the loops skip the
  // rest, so a 1 x 1 tile over a huge rectangle costs no more than the target.
  const TBitmap* target = Canvas.Target();
  if (!target) return;
  const std::int64_t TW = target->Width(), TH = target->Height();
  // First row and column that reach past the target's top and left edges.
  const std::int64_t i0 = Rect.Top < 0 ? -static_cast<std::int64_t>(Rect.Top) / GH : 0;
  const std::int64_t j0 = Rect.Left < 0 ? -static_cast<std::int64_t>(Rect.Left) / GW : 0;
  for (std::int64_t i = i0; i < rows; ++i) {
    const std::int64_t y = Rect.Top + i * GH;
    if (y >= TH) break;
    for (std::int64_t j = j0; j < cols; ++j) {
      const std::int64_t x = Rect.Left + j * GW;
      if (x >= TW) break;
      Canvas.Draw(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), *Graphic);
    }
  }
}
