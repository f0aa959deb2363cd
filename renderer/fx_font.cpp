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
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/graphic.h"
#include "platform/random.h"
#include "platform/smooth_draw.h"
#include "render_progress.h"

namespace {

// One noise sample for amplitude N: Random(N) - N div 2, in -(N div 2) .. N - 1 - N div 2.
inline std::int32_t NoiseDelta(std::int32_t N) { return Random(N) - N / 2; }

// Em height of a logical font's height 0 (the text's default size).
constexpr std::int32_t kDefaultFontHeight = -16;

// v x k rounded half to even, kept in 32 bits.
std::int32_t ScaledLength(std::int32_t v, double k) { return SaturateInt32(RoundHalfEven(v * k)); }

// Installs a copy of the canvas font turned by Angle (escapement Angle x 10;
// an Angle of 0 keeps the font's own) and with its height and width times
// Scale, and gives the original back when it goes out of scope, also on
// failure.
class TEngineFont {
 public:
  TEngineFont(TCanvas& Canvas, TAngle Angle, double Scale) : canvas_(Canvas) {
    saved_.Assign(&Canvas.Font);
    TLogFont lf = Canvas.Font.LogFont();
    if (Angle != 0) lf.Escapement = static_cast<std::int32_t>(Angle) * 10;
    if (Scale != 1) {
      lf.Height = ScaledLength(lf.Height != 0 ? lf.Height : kDefaultFontHeight, Scale);
      lf.Width = ScaledLength(lf.Width, Scale);
    }
    Canvas.Font.SetLogFont(lf);
  }
  ~TEngineFont() { canvas_.Font.Assign(&saved_); }
  TEngineFont(const TEngineFont&) = delete;
  TEngineFont& operator=(const TEngineFont&) = delete;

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

// The blur of the scale: one 5 x 5 box at 1. Elsewhere the spread is
// the same once the picture is averaged back into screen pixels: the 5 taps
// one screen pixel apart spread a value with a variance of 2 screen pixels
// squared, a box of W pixels with W^2 / 12 (pixels at the scale, k per
// screen pixel), so one box of the odd size nearest sqrt(24) k (about
// 4.9 k). Enlarged, the screen's box has edges one screen pixel soft; from
// kSoftBlurSize on a box of about k pixels after a wide one gives it those
// soft edges, the wide one narrower by as much spread.
struct TBlurBoxes {
  std::int32_t Sizes[2];
  std::size_t Count;
  std::span<const std::int32_t> Span() const { return {Sizes, Count}; }
};
constexpr std::int32_t kSoftBlurSize = 15;
std::int32_t OddNearest(double size) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(2 * RoundHalfEven((size - 1) / 2) + 1, 1, 1 << 20));
}
TBlurBoxes BlurBoxes(double k) {
  if (k == 1) return {{5, 0}, 1};
  const std::int32_t one = OddNearest(std::sqrt(24.0) * k);
  if (one < kSoftBlurSize) return {{one, 0}, 1};
  const std::int32_t soft = OddNearest(k);
  return {{OddNearest(std::sqrt(24.0 * k * k - double(soft) * soft)), soft}, 2};
}

}  // namespace

// --- noise rows -------------------------------------------------------------------

void TNoiseRows::Start(std::int32_t Amount, std::int32_t Width, std::int32_t Height, std::int32_t BlocksX,
                       std::int32_t BlocksY) {
  amount_ = std::max(Amount, 0);
  width_ = std::max(Width, 0);
  height_ = std::max(Height, 0);
  blocksX_ = std::clamp(BlocksX, 1, std::max(width_, 1));
  blocksY_ = std::clamp(BlocksY, 1, std::max(height_, 1));
  drawn_ = 0;
  // A mask without columns draws no numbers.
  values_.assign(width_ > 0 ? static_cast<std::size_t>(blocksX_) * 3 : 0, 0);
  blockOf_.resize(static_cast<std::size_t>(width_));
  for (std::int32_t x = 0; x < width_; ++x)
    blockOf_[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(static_cast<std::int64_t>(x) * blocksX_ / width_);
}

void TNoiseRows::DrawBlockRow() {
  // Random(0) draws nothing: zero noise leaves the generator alone.
  for (std::int32_t& v : values_) v = NoiseDelta(amount_);
  ++drawn_;
}

const std::int32_t* TNoiseRows::Row(std::int32_t Row) {
  const auto blockRow = height_ > 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(Row) * blocksY_ / height_) : 0;
  while (drawn_ <= blockRow) DrawBlockRow();
  return values_.data();
}

bool TNoiseRows::PerPixelRow(std::int32_t Row) {
  if (blocksX_ != width_ || blocksY_ != height_) return false;
  while (drawn_ < Row) DrawBlockRow();
  drawn_ = Row + 1;
  return true;
}

void TNoiseRows::Finish() {
  if (amount_ <= 0 || height_ <= 0) return;
  while (drawn_ < blocksY_) DrawBlockRow();
}

// --- the engine ---------------------------------------------------------------------

TFxFontEx::TFxFontEx(TCanvas* ACanvas) : TFxFont(ACanvas), Effect_(std::make_unique<TFxEffect>()) {}

TFxFontEx::~TFxFontEx() { Effect_.reset(); }

void TFxFontEx::SetScale(double Value) { scale_ = Value > 0 && std::isfinite(Value) ? Value : 1; }

TPoint TFxFontEx::ShadowOffset() const {
  const TFxShadow& shadow = *Effect_->Shadow();
  return TPoint{ScaledLength(shadow.OffsetX(), scale_), ScaledLength(shadow.OffsetY(), scale_)};
}

TSize TFxFontEx::MaskExtent(std::u16string_view Text) {
  TSize size;
  if (Effect_->Angle() != 0 && Canvas) {
    TEngineFont font(*Canvas, Effect_->Angle(), 1.0);
    size = TFxFont::TextExtent(Text);
  } else {
    size = TFxFont::TextExtent(Text);
  }
  // At another scale: k times the screen's mask, so that everything placed
  // relative to the mask (mirrors, gradient, texture, noise blocks) lies
  // where it lies on the screen's.
  if (scale_ != 1) size = TSize{ScaledLength(size.cx, scale_), ScaledLength(size.cy, scale_)};
  return size;
}

TSize TFxFontEx::TextExtent(std::u16string_view Text) {
  TSize size = MaskExtent(Text);
  if (Effect_->Shadow()->Enabled()) {
    const TPoint offset = ShadowOffset();
    size.cx = SaturateInt32(std::int64_t{size.cx} + std::abs(std::int64_t{offset.X}));
    size.cy = SaturateInt32(std::int64_t{size.cy} + std::abs(std::int64_t{offset.Y}));
  }
  return size;
}

TPoint TFxFontEx::GetShadowPoint() const {
  if (!Effect_->Shadow()->Enabled()) return TPoint{0, 0};
  const TPoint offset = ShadowOffset();
  return TPoint{std::max(offset.X, 0), std::max(offset.Y, 0)};
}

TPoint TFxFontEx::GetTextPoint() const {
  if (!Effect_->Shadow()->Enabled()) return TPoint{0, 0};
  const TPoint offset = ShadowOffset();
  return TPoint{SaturateInt32(std::max<std::int64_t>(-std::int64_t{offset.X}, 0)),
                SaturateInt32(std::max<std::int64_t>(-std::int64_t{offset.Y}, 0))};
}

void TFxFontEx::TextOut(std::int32_t X, std::int32_t Y, std::u16string_view Text) {
  if (!Canvas || Text.empty()) return;
  PrepareText(Text);
  try {
    ComposeText(X, Y);
  } catch (...) {
    shadowMask_.reset();
    prepared_ = false;
    throw;
  }
  FinishText();
}

void TFxFontEx::PrepareText(std::u16string_view Text) {
  prepared_ = false;
  shadowMask_.reset();
  if (!Canvas || Text.empty()) return;
  TCanvas& canvas = *Canvas;
  const TFxEffect& effect = *Effect_;
  const TFxShadow& shadow = *effect.Shadow();
  TFxMask& mask = *Mask();
  const double k = scale_;

  // The rotated font, and at a scale other than 1 the screen's mask size
  // (k times it is the mask's size; its blocks carry the noise and the
  // spray) and the scaled font on top. The text is then moved to k times
  // where the screen's baseline lies (in whole supersampled pixels): the
  // ascent and the rotated box are rounded at each size on their own.
  std::unique_ptr<TEngineFont> rotated, scaled;
  if (effect.Angle() != 0) rotated = std::make_unique<TEngineFont>(canvas, effect.Angle(), 1.0);
  TSize blocks{0, 0};
  TPoint shift{0, 0};
  if (k != 1) {
    blocks = mask.TextExtent(Text);
    double x1 = 0, y1 = 0, xk = 0, yk = 0;
    mask.BaselineOrigin(Text, x1, y1);
    scaled = std::make_unique<TEngineFont>(canvas, 0, k);
    mask.BaselineOrigin(Text, xk, yk);
    shift = TPoint{SaturateInt32(RoundHalfEven(k * x1 - xk)), SaturateInt32(RoundHalfEven(k * y1 - yk))};
  }

  {
    TRenderPhase phase(0, 0.55);
    if (k == 1)
      mask.DrawMask(Text);
    else
      mask.DrawMaskEx(Text, TSize{ScaledLength(blocks.cx, k), ScaledLength(blocks.cy, k)}, TPoint{0, 0}, shift);
  }
  if (k == 1) blocks = TSize{mask.Width(), mask.Height()};
  screenMask_ = blocks;
  if (effect.Outline()) {
    TRenderPhase phase(0.55, 0.65);
    mask.Outline(std::max<std::int32_t>(1, ScaledLength(1, k)));
  }
  if (effect.Spray() > 0) {
    TRenderPhase phase(0.65, 0.75);
    mask.Spray(effect.Spray(), blocks.cx, blocks.cy);
  }
  if (effect.HorzMirror()) mask.HorzMirror();
  if (effect.VertMirror()) mask.VertMirror();

  // The shadow's copy takes the outline, spray and mirrors but not the
  // text's own blur.
  const TBlurBoxes blur = BlurBoxes(k);
  if (shadow.Enabled()) {
    TRenderPhase phase(0.75, 0.875);
    shadowMask_ = std::make_unique<TFxMask>(this);
    shadowMask_->Assign(&mask);
    if (shadow.Blur() > 0) shadowMask_->Blur(shadow.Blur(), blur.Span());
  }
  if (effect.Blur() > 0) {
    TRenderPhase phase(0.875, 1);
    mask.Blur(effect.Blur(), blur.Span());
  }
  noise_.Start(effect.Noise(), mask.Width(), mask.Height(), blocks.cx, blocks.cy);
  prepared_ = true;
}

void TFxFontEx::ComposeText(std::int32_t X, std::int32_t Y) {
  if (!Canvas || !prepared_) return;
  TCanvas& canvas = *Canvas;
  const TFxEffect& effect = *Effect_;
  const TFxShadow& shadow = *effect.Shadow();
  TFxMask& mask = *Mask();

  // Offsets are at most 128 k and positions stay in 64 bits until clamped
  // by the blender's clipping.
  const auto shift = [](std::int32_t base, std::int32_t d) { return SaturateInt32(std::int64_t{base} + d); };
  const TPoint textPoint = GetTextPoint(), shadowPoint = GetShadowPoint();
  const TPoint textPos{shift(X, textPoint.X), shift(Y, textPoint.Y)};
  const TPoint shadowPos{shift(X, shadowPoint.X), shift(Y, shadowPoint.Y)};

  TBrushStyleGuard brush(canvas);
  if (shadow.Enabled() && shadowMask_) {
    Blender()->Blend(shadowPos.X, shadowPos.Y, shadow.Color(), ShadowAlpha(effect.Alpha(), shadow.Alpha()),
                     *shadowMask_);
    canvas.Brush.Style = bsClear;
  }

  // The foreground is filled for the mask rows that land on the bitmap.
  const TBitmap* target = canvas.Target();
  const std::int64_t H = mask.Height();
  const std::int64_t first = std::clamp<std::int64_t>(-std::int64_t{textPos.Y}, 0, H);
  const std::int64_t last = target ? std::clamp<std::int64_t>(std::int64_t{target->Height()} - textPos.Y, first, H) : first;
  const auto r0 = static_cast<std::int32_t>(first), r1 = static_cast<std::int32_t>(last);

  const TFxTexture& texture = *effect.Texture();
  const TGraphic* picture = texture.Picture() ? texture.Picture()->Graphic() : nullptr;
  if (texture.Enabled() && picture && !picture->Empty()) {
    FillTextureRows(r0, r1);
    if (effect.Noise() > 0) AddNoiseRows(r0, noise_);
    Blender()->BlendExRows(textPos.X, textPos.Y, effect.Alpha(), mask, r0);
  } else if (effect.Gradual()->Enabled()) {
    FillGradualRows(r0, r1);
    if (effect.Noise() > 0) AddNoiseRows(r0, noise_);
    Blender()->BlendExRows(textPos.X, textPos.Y, effect.Alpha(), mask, r0);
  } else if (effect.Noise() > 0) {
    FillNoiseRows(r0, r1, noise_);
    Blender()->BlendExRows(textPos.X, textPos.Y, effect.Alpha(), mask, r0);
  } else {
    Blender()->Blend(textPos.X, textPos.Y, canvas.Font.Color(), effect.Alpha(), mask);
  }
  // The brush style (changed only by the shadow) is given back by the guard.
}

void TFxFontEx::FinishText() {
  // Every fill draws the noise of all rows (the plain colour has none).
  if (prepared_) noise_.Finish();
  shadowMask_.reset();
  prepared_ = false;
}

TFxFontEx::TComposeMark TFxFontEx::ComposeMark() const { return TComposeMark{RandomState(), noise_}; }

void TFxFontEx::RewindCompose(const TComposeMark& Mark) {
  SetRandomState(Mark.Random);
  noise_ = Mark.Noise;
}

void TFxFontEx::FillGradual() {
  const TFxGradual& gradual = *Effect_->Gradual();
  if (!Canvas || !gradual.Enabled()) return;
  FillGradualRows(0, Mask()->Height());
}

void TFxFontEx::FillGradualRows(std::int32_t First, std::int32_t Last) {
  const TFxGradual& gradual = *Effect_->Gradual();
  TBitmap& fore = Blender()->ForeBmp();
  const std::int32_t W = Mask()->Width(), H = Mask()->Height();
  fore.SetSize(W, Last - First);
  if (W <= 0 || H <= 0 || Last <= First) return;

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
    for (std::int32_t y = First; y < Last; ++y) std::copy(ramp.begin(), ramp.end(), fore.ScanLine(y - First));
  } else {
    for (std::int32_t y = First; y < Last; ++y) {
      std::uint8_t* row = fore.ScanLine(y - First);
      const std::uint8_t* p = &ramp[static_cast<std::size_t>(y) * 3];
      for (std::int32_t x = 0; x < W; ++x, row += 3) row[0] = p[0], row[1] = p[1], row[2] = p[2];
    }
  }
}

void TFxFontEx::FillNoise() {
  if (!Canvas) return;
  const std::int32_t W = Mask()->Width(), H = Mask()->Height();
  TNoiseRows noise;
  noise.Start(Effect_->Noise(), W, H, W, H);
  FillNoiseRows(0, H, noise);
}

void TFxFontEx::FillNoiseRows(std::int32_t First, std::int32_t Last, TNoiseRows& Noise) {
  TBitmap& fore = Blender()->ForeBmp();
  const std::int32_t W = Mask()->Width();
  fore.SetSize(W, Last - First);
  const TRGB c = ColorToRGB(Canvas->Font.Color());
  // Zero noise draws nothing and leaves the text colour.
  const bool none = Effect_->Noise() == 0;
  for (std::int32_t y = First; y < Last; ++y) {
    std::uint8_t* row = fore.ScanLine(y - First);
    if (!none && Noise.PerPixelRow(y)) {
      const std::int32_t N = Noise.Amount();
      for (std::int32_t x = 0; x < W; ++x, row += 3) {
        // Drawn in the order red, green, blue; stored blue, green, red.
        row[2] = Clamp255(c.r + NoiseDelta(N));
        row[1] = Clamp255(c.g + NoiseDelta(N));
        row[0] = Clamp255(c.b + NoiseDelta(N));
      }
      continue;
    }
    const std::int32_t* values = none ? nullptr : Noise.Row(y);
    for (std::int32_t x = 0; x < W; ++x, row += 3) {
      // Drawn in the order red, green, blue; stored blue, green, red.
      const std::int32_t* v = none ? nullptr : values + 3 * Noise.BlockOf(x);
      row[2] = Clamp255(c.r + (v ? v[0] : 0));
      row[1] = Clamp255(c.g + (v ? v[1] : 0));
      row[0] = Clamp255(c.b + (v ? v[2] : 0));
    }
  }
}

void TFxFontEx::AddNoise(std::uint8_t Amount) {
  const TBitmap& fore = Blender()->ForeBmp();
  TNoiseRows noise;
  noise.Start(Amount, fore.Width(), fore.Height(), fore.Width(), fore.Height());
  AddNoiseRows(0, noise);
}

void TFxFontEx::AddNoiseRows(std::int32_t First, TNoiseRows& Noise) {
  TBitmap& fore = Blender()->ForeBmp();
  const std::int32_t W = fore.Width();
  for (std::int32_t y = 0; y < fore.Height(); ++y) {
    std::uint8_t* row = fore.ScanLine(y);
    // One value per colour byte, in memory order: blue, green, red.
    if (Noise.PerPixelRow(First + y)) {
      const std::int32_t N = Noise.Amount();
      for (std::int32_t i = 0; i < 3 * W; ++i) row[i] = Clamp255(row[i] + NoiseDelta(N));
      continue;
    }
    const std::int32_t* values = Noise.Row(First + y);
    for (std::int32_t x = 0; x < W; ++x, row += 3) {
      const std::int32_t* v = values + 3 * Noise.BlockOf(x);
      row[0] = Clamp255(row[0] + v[0]);
      row[1] = Clamp255(row[1] + v[1]);
      row[2] = Clamp255(row[2] + v[2]);
    }
  }
}

void TFxFontEx::FillTexture() {
  const TFxTexture& texture = *Effect_->Texture();
  if (!Canvas || !texture.Enabled() || !texture.Picture()) return;
  FillTextureRows(0, Mask()->Height());
}

void TFxFontEx::FillTextureRows(std::int32_t First, std::int32_t Last) {
  const TFxTexture& texture = *Effect_->Texture();
  TBitmap& fore = Blender()->ForeBmp();
  const std::int32_t W = Mask()->Width(), H = Mask()->Height();
  fore.SetSize(W, Last - First);
  const TColor textColor = Canvas->Font.Color();
  TCanvas& target = fore.Canvas();
  target.Brush = TBrush{textColor, bsSolid};
  target.FillRect(Rect(0, 0, W, Last - First));

  const TGraphic* graphic = texture.Picture() ? texture.Picture()->Graphic() : nullptr;
  // A missing graphic leaves the plain text colour.
  if (!graphic || Last <= First) return;
  // Places are those of the whole foreground, moved up by the first row.
  const std::int32_t top = -First;
  const double k = scale_;
  if (k == 1) {
    switch (texture.Mode()) {
      case tmTiled:
        DrawTiled(target, Rect(0, top, W, H + top), graphic);
        break;
      case tmStretched:
        if (!graphic->Empty()) StretchDrawGraphic(target, Rect(0, top, W, H + top), *graphic, textColor);
        break;
      case tmCenter:
        target.Draw((W - graphic->Width()) / 2, (H - graphic->Height()) / 2 + top, *graphic);
        break;
      case tmNormal:
        target.Draw(0, top, *graphic);
        break;
      default:
        // A mode outside the enumeration draws nothing over the text colour.
        break;
    }
    return;
  }
  // At another scale the picture is magnified k times (stretched: to the
  // mask), smoothly.
  if (graphic->Empty()) return;
  const double GW = graphic->Width(), GH = graphic->Height();
  switch (texture.Mode()) {
    case tmTiled:
      DrawSmooth(fore, *graphic, TSmoothPlacement{0, double(top), k, k, true});
      break;
    case tmStretched:
      // An icon lies on the text colour.
      DrawSmoothStretched(fore, *graphic, textColor, double(top), W / GW, H / GH);
      break;
    case tmCenter: {
      // k times the screen's place, which is rounded there.
      const TSize screen = prepared_ ? screenMask_ : TSize{SaturateInt32(RoundHalfEven(W / k)), SaturateInt32(RoundHalfEven(H / k))};
      const double x = static_cast<double>((static_cast<std::int64_t>(screen.cx) - graphic->Width()) / 2) * k;
      const double y = static_cast<double>((static_cast<std::int64_t>(screen.cy) - graphic->Height()) / 2) * k;
      DrawSmooth(fore, *graphic, TSmoothPlacement{x, y + top, k, k, false});
      break;
    }
    case tmNormal:
      DrawSmooth(fore, *graphic, TSmoothPlacement{0, double(top), k, k, false});
      break;
    default:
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
