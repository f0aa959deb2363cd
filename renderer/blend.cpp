// Mask blending onto the owner canvas, and StretchDrawGraphic.

#include "blend.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "fx_font.h"
#include "platform/graphic.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Mixing a pixel row toward per-pixel target colours. Per pixel the weight is
// w = (m * F) shr 8 and each channel becomes c + floor((k - c) * w / 256),
// written as (c * (256 - w) + k * w) shr 8: 256 c is a multiple of 256, so the
// floor is the same, and both terms are non-negative and sum to at most
// 255 * 256, which fits a 16-bit lane. Weight 0 leaves the pixel; weight 255
// must give exactly k, which the mix with 255 does not, so it is counted as
// 256 (256 - w = 0, k * 256 >> 8 = k).
//
// Blocks of 16 mask values that are all 0 (most of a glyph's box) are
// skipped whole; otherwise the block's 48 channel bytes are mixed with the
// weights spread to one 16-bit lane per channel.
constexpr std::int32_t kBlockPixels = 16;

#if defined(__SSE2__)
// Eight pixel weights a0..a7 (16-bit lanes) spread to the 24 lanes of their
// channels: out[0] = a0 a0 a0 a1 a1 a1 a2 a2, out[1] = a2 a3 a3 a3 a4 a4 a4 a5,
// out[2] = a5 a5 a6 a6 a6 a7 a7 a7. Each brings the needed pairs into both
// halves with a 32-bit shuffle, then orders each half.
inline void SpreadWeights(__m128i a, __m128i* out) {
  out[0] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 0, 0)), _MM_SHUFFLE(1, 0, 0, 0)),
                               _MM_SHUFFLE(2, 2, 1, 1));
  out[1] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(a, _MM_SHUFFLE(2, 2, 1, 1)), _MM_SHUFFLE(1, 1, 1, 0)),
                               _MM_SHUFFLE(1, 0, 0, 0));
  out[2] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 3, 2)), _MM_SHUFFLE(2, 2, 1, 1)),
                               _MM_SHUFFLE(1, 1, 1, 0));
}
#endif

// Mixes one row: px holds the 3 * width channel bytes of the work row, the
// target colours come from `fore` (BlendEx: the ForeBmp row) or, when fore
// is null, from `pattern` (Blend: the colour repeated over 48 bytes).
void BlendRow(const std::uint8_t* m, std::uint8_t* px, const std::uint8_t* fore, const std::uint8_t* pattern,
              std::int32_t width, std::uint32_t F) {
  std::int32_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i factor = _mm_set1_epi16(static_cast<short>(F)), top = _mm_set1_epi16(255);
  // Lane weights of eight mask values (16-bit lanes): (m * F) shr 8, 255
  // raised to 256. m * F <= 255 * 256 fits the lane.
  const auto laneWeights = [&](__m128i m16) {
    const __m128i w = _mm_srli_epi16(_mm_mullo_epi16(m16, factor), 8);
    return _mm_sub_epi16(w, _mm_cmpeq_epi16(w, top));
  };
  // Sixteen channel bytes mixed with the lane weights of their pixels.
  const auto mixPart = [&](__m128i c, __m128i k, __m128i wlo, __m128i whi) {
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), _mm_sub_epi16(full, wlo)),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(k, zero), wlo));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), _mm_sub_epi16(full, whi)),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(k, zero), whi));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
  };
  for (; x + kBlockPixels <= width; x += kBlockPixels) {
    const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(mv, zero)) == 0xFFFF) continue;
    std::uint8_t* c = px + static_cast<std::ptrdiff_t>(x) * 3;
    const std::uint8_t* k = fore ? fore + static_cast<std::ptrdiff_t>(x) * 3 : pattern;
    // Sixteen weights of 255 (mask 255 at full opacity): a plain copy.
    if (F == 256 && _mm_movemask_epi8(_mm_cmpeq_epi8(mv, opaque)) == 0xFFFF) {
      std::memcpy(c, k, kBlockPixels * 3);
      continue;
    }
    __m128i w[6];
    SpreadWeights(laneWeights(_mm_unpacklo_epi8(mv, zero)), w);
    SpreadWeights(laneWeights(_mm_unpackhi_epi8(mv, zero)), w + 3);
    for (int part = 0; part < 3; ++part) {
      const __m128i cv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 16 * part));
      const __m128i kv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + 16 * part));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(c + 16 * part), mixPart(cv, kv, w[2 * part], w[2 * part + 1]));
    }
  }
#endif
  for (; x < width; ++x) {
    const std::uint32_t w = MaskWeight(m[x], F);
    std::uint8_t* c = px + static_cast<std::ptrdiff_t>(x) * 3;
    const std::uint8_t* k = fore ? fore + static_cast<std::ptrdiff_t>(x) * 3 : pattern;
    // Transparent and opaque pixels need no mixing.
    if (w == 0) continue;
    if (w == 255) {
      c[0] = k[0], c[1] = k[1], c[2] = k[2];
      continue;
    }
    c[0] = MixToward(c[0], k[0], w);
    c[1] = MixToward(c[1], k[1], w);
    c[2] = MixToward(c[2], k[2], w);
  }
}

}  // namespace

void TFxBlend::Paint(std::int32_t X, std::int32_t Y, std::uint32_t F, const TFxMask& Mask, const std::uint8_t* Pattern,
                     std::int32_t ForeFirstRow) {
  TCanvas* owner = OwnerCanvas();
  const TBitmap* target = owner ? owner->Target() : nullptr;
  if (!target) return;
  // The part of the mask that lands on the target (and, for BlendEx, that
  // ForeBmp holds); nothing else can reach the canvas.
  const std::int64_t x0 = std::max<std::int64_t>(0, -std::int64_t{X});
  const std::int64_t x1 = std::min<std::int64_t>(Mask.Width(), std::int64_t{target->Width()} - X);
  std::int64_t y0 = std::max<std::int64_t>(0, -std::int64_t{Y});
  std::int64_t y1 = std::min<std::int64_t>(Mask.Height(), std::int64_t{target->Height()} - Y);
  if (!Pattern) {
    y0 = std::max<std::int64_t>(y0, ForeFirstRow);
    y1 = std::min<std::int64_t>(y1, std::int64_t{ForeFirstRow} + ForeBmp_->Height());
  }
  if (x1 <= x0 || y1 <= y0) return;
  const auto w = static_cast<std::int32_t>(x1 - x0), h = static_cast<std::int32_t>(y1 - y0);
  const auto left = static_cast<std::int32_t>(X + x0), top = static_cast<std::int32_t>(Y + y0);

  // WorkBmp receives the background: a solid owner brush fills it with the
  // brush colour, any other style copies the owner canvas under it.
  WorkBmp_->SetSize(w, h);
  TCanvas& work = WorkBmp_->Canvas();
  work.Brush = owner->Brush;
  if (work.Brush.Style == bsSolid)
    work.FillRect(Rect(0, 0, w, h));
  else
    work.BitBlt(0, 0, w, h, *owner, left, top);
  // F = 0 makes every weight 0: the background is the result.
  if (F != 0) {
    for (std::int32_t y = 0; y < h; ++y) {
      const auto row = static_cast<std::int32_t>(y0 + y);
      const std::uint8_t* fore = Pattern ? nullptr : ForeBmp_->ScanLine(row - ForeFirstRow) + x0 * 3;
      BlendRow(Mask.ScanLine(row) + x0, WorkBmp_->ScanLine(y), fore, Pattern, w, F);
    }
  }
  owner->BitBlt(left, top, w, h, work, 0, 0);
}

void TFxBlend::Blend(std::int32_t X, std::int32_t Y, TColor Color, std::uint8_t Alpha, const TFxMask& Mask) {
  if (!OwnerCanvas()) return;
  const TRGB rgb = ColorToRGB(Color);
  // The colour as 16 pixels (48 bytes, blue, green, red), the target of
  // every block.
  std::uint8_t pattern[kBlockPixels * 3];
  for (std::int32_t i = 0; i < kBlockPixels; ++i)
    pattern[3 * i] = rgb.b, pattern[3 * i + 1] = rgb.g, pattern[3 * i + 2] = rgb.r;
  Paint(X, Y, AlphaFactor(Alpha), Mask, pattern, 0);
}

void TFxBlend::BlendEx(std::int32_t X, std::int32_t Y, std::uint8_t Alpha, const TFxMask& Mask) {
  if (!OwnerCanvas()) return;
  if (ForeBmp_->Height() != Mask.Height()) throw EInvalidForeBmp();
  BlendExRows(X, Y, Alpha, Mask, 0);
}

void TFxBlend::BlendExRows(std::int32_t X, std::int32_t Y, std::uint8_t Alpha, const TFxMask& Mask,
                           std::int32_t FirstRow) {
  if (!OwnerCanvas()) return;
  if (ForeBmp_->Width() != Mask.Width() || ForeBmp_->PixelFormat() != pf24bit || FirstRow < 0 ||
      std::int64_t{FirstRow} + ForeBmp_->Height() > Mask.Height())
    throw EInvalidForeBmp();
  Paint(X, Y, AlphaFactor(Alpha), Mask, nullptr, FirstRow);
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
