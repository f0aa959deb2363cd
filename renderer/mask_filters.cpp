// The mask filters: Outline, Blur, Spray, HorzMirror, VertMirror. They work
// on the coverage buffer alone and keep the mask's size.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mask.h"
#include "platform/random.h"
#include "render_progress.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Largest spray amount whose 2d still fits a 32-bit Random argument; any
// larger displacement is clamped to the mask anyway.
constexpr std::int32_t kMaxSprayAmount = 0x3FFFFFFF;

// Largest outline reach and blur box: far beyond any mask that can be
// rendered (a box's sums of 255 * size^2 must fit 32 bits).
constexpr std::int32_t kMaxOutlineReach = 1 << 20;
constexpr std::int32_t kMaxBlurSize = 4095;

// Rows of horizontal sums kept by Blur: a power of two of at least the six
// rows r - 3..r + 2 that one output row touches.
constexpr std::int32_t kBlurRingRows = 8;

// [S / 25] for 0 <= S <= 25 * 255 as a multiply-shift: (S + 12) * 5243 >> 17.
// 5243 = ceil(2^17 / 25); its excess 5243 * 25 - 2^17 = 3 is too small to
// move (S + 12) / 25 across an integer anywhere in this range (checked below
// for every S). The factor fits 16 bits, so a vector lane takes the high
// half of the 16 x 16-bit product and shifts it right once more.
constexpr std::uint32_t kDiv25Mul = 5243;
constexpr std::uint32_t RoundDiv25Shift(std::uint32_t S) { return (S + 12) * kDiv25Mul >> 17; }
constexpr bool RoundDiv25ShiftExact() {
  for (std::uint32_t s = 0; s <= 25 * 255; ++s)
    if (RoundDiv25Shift(s) != RoundDiv25(s)) return false;
  return true;
}
static_assert(RoundDiv25ShiftExact(), "the multiply-shift must equal [S / 25] for every 25-sample sum");

// out[x] = p[x] + p[x + 1] + ... + p[x + 4] for x in 0..w-1 (p holds w + 4 bytes).
void HorizontalSums5(const std::uint8_t* p, std::uint16_t* out, std::int32_t w) {
  std::int32_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= w; x += 16) {
    const auto at = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x + k)); };
    const __m128i v0 = at(0), v1 = at(1), v2 = at(2), v3 = at(3), v4 = at(4);
    const __m128i lo = _mm_add_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(v0, zero), _mm_unpacklo_epi8(v1, zero)),
                      _mm_add_epi16(_mm_unpacklo_epi8(v2, zero), _mm_unpacklo_epi8(v3, zero))),
        _mm_unpacklo_epi8(v4, zero));
    const __m128i hi = _mm_add_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(v0, zero), _mm_unpackhi_epi8(v1, zero)),
                      _mm_add_epi16(_mm_unpackhi_epi8(v2, zero), _mm_unpackhi_epi8(v3, zero))),
        _mm_unpackhi_epi8(v4, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8), hi);
  }
#endif
  for (; x < w; ++x) out[x] = static_cast<std::uint16_t>(p[x] + p[x + 1] + p[x + 2] + p[x + 3] + p[x + 4]);
}

// One output row of Blur: acc += enter - leave gives the 25-sample sums S of
// the row, then dst[x] becomes [S / 25] (f = 255) or its mix with dst[x].
void BlurRow(std::uint8_t* dst, std::uint16_t* acc, const std::uint16_t* enter, const std::uint16_t* leave,
             std::int32_t w, std::uint32_t f) {
  std::int32_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i twelve = _mm_set1_epi16(12), mul = _mm_set1_epi16(static_cast<short>(kDiv25Mul));
  // (b - m) * f / 256 as the high half of (2 (b - m)) * (128 f): both factors
  // fit a signed 16-bit lane (|2 (b - m)| <= 510, 128 f <= 32512) and the
  // high half of the product is floor(256 (b - m) f / 65536).
  const __m128i f128 = _mm_set1_epi16(static_cast<short>(f * 128));
  auto averages = [&](std::int32_t i) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
    s = _mm_add_epi16(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(enter + i)));
    s = _mm_sub_epi16(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(leave + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), s);
    return _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(s, twelve), mul), 1);
  };
  auto mix = [&](__m128i m, __m128i b) {
    return _mm_add_epi16(m, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, m), 1), f128));
  };
  for (; x + 16 <= w; x += 16) {
    __m128i lo = averages(x), hi = averages(x + 8);
    if (f != 255) {
      const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
      lo = mix(_mm_unpacklo_epi8(m, zero), lo);
      hi = mix(_mm_unpackhi_epi8(m, zero), hi);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < w; ++x) {
    acc[x] = static_cast<std::uint16_t>(acc[x] + enter[x] - leave[x]);
    const std::uint32_t b = RoundDiv25Shift(acc[x]);
    dst[x] = f == 255 ? static_cast<std::uint8_t>(b) : MixToward(dst[x], static_cast<std::uint8_t>(b), f);
  }
}

// Row pointer r (0 = top) of a mask's buffer.
inline std::uint8_t* RowOf(const TFxMask& mask, std::uint8_t* data, std::int32_t r) { return mask.BufferScanLine(r, data); }

// The Size x Size box blur (Size odd, 7 or more, or 3) done as the 5 x 5 one
// below: horizontal sums of each row over the row with (Size - 1) / 2
// copies of each edge pixel added on either side, and per-column running
// sums of the rows in the window, rows clamped the same way. The ring keeps
// the horizontal sums of the Size + 1 rows a window and the leaving row
// span (or of all rows, when there are fewer). S <= 255 * Size^2 fits 32 bits (kMaxBlurSize); b = [S / Size^2]
// (Size^2 is odd: no ties).
void BlurBox(const TFxMask& mask, std::uint8_t* data, std::uint32_t f, std::int32_t size) {
  const std::int32_t w = mask.Width(), h = mask.Height(), R = (size - 1) / 2;
  const std::size_t n = static_cast<std::size_t>(w);
  // Rows are clamped into the mask, so no more than its height are ever
  // kept at once.
  std::int32_t ringRows = 1;
  while (ringRows < std::min(size + 1, h)) ringRows *= 2;
  std::vector<std::uint32_t> ring(static_cast<std::size_t>(ringRows) * n);
  std::vector<std::uint32_t> acc(n, 0);
  std::vector<std::uint8_t> padded(n + 2 * static_cast<std::size_t>(R));
  const std::uint32_t area = static_cast<std::uint32_t>(size) * static_cast<std::uint32_t>(size);
  // Dividing by multiplying: a quotient q = (S + area / 2) / area that is
  // not whole lies at least 1 / area (> 2^-24) below the next whole number,
  // far more than the reciprocal's excess of 2^-40 q (q <= 255) moves it;
  // that excess, far above the product's rounding, keeps a whole q whole.
  const double reciprocal = (1.0 + std::ldexp(1.0, -40)) / area;
  auto sums = [&](std::int32_t r) { return ring.data() + static_cast<std::size_t>(r & (ringRows - 1)) * n; };
  auto sumRow = [&](std::int32_t r) {
    const std::uint8_t* src = RowOf(mask, data, r);
    std::fill_n(padded.begin(), R, src[0]);
    std::copy_n(src, w, padded.begin() + R);
    std::fill_n(padded.begin() + R + w, R, src[w - 1]);
    std::uint32_t* out = sums(r);
    std::uint32_t s = 0;
    for (std::int32_t i = 0; i < size; ++i) s += padded[static_cast<std::size_t>(i)];
    out[0] = s;
    for (std::size_t x = 1; x < n; ++x) {
      s += padded[x + static_cast<std::size_t>(size) - 1];
      s -= padded[x - 1];
      out[x] = s;
    }
  };
  for (std::int32_t r = 0; r <= std::min(R, h - 1); ++r) sumRow(r);
  for (std::int32_t j = -R; j <= R; ++j) {
    const std::uint32_t* s = sums(std::clamp(j, 0, h - 1));
    for (std::size_t x = 0; x < n; ++x) acc[x] += s[x];
  }
  for (std::int32_t r = 0; r < h; ++r) {
    if (r > 0) {
      if (r + R < h) sumRow(r + R);
      const std::uint32_t* enter = sums(std::min(r + R, h - 1));
      const std::uint32_t* leave = sums(std::max(r - R - 1, 0));
      for (std::size_t x = 0; x < n; ++x) acc[x] = acc[x] + enter[x] - leave[x];
    }
    std::uint8_t* dst = RowOf(mask, data, r);
    for (std::size_t x = 0; x < n; ++x) {
      const auto b = static_cast<std::uint8_t>((acc[x] + area / 2) * reciprocal);
      dst[x] = f == 255 ? b : MixToward(dst[x], b, f);
    }
    if ((r & 63) == 0) RenderCheckpoint(r, h);
  }
}

}  // namespace

std::uint32_t BlurFactor(std::uint32_t Amount) {
  return static_cast<std::uint32_t>(RoundHalfEven(std::min<std::uint32_t>(Amount, 100) * 255 / 100.0));
}

void TFxMask::Blur(std::uint8_t Amount, std::span<const std::int32_t> Sizes) {
  if (Sizes.empty()) return;
  if (Sizes.size() == 1) return Blur(Amount, Sizes[0]);
  const std::uint32_t f = BlurFactor(Amount);
  if (f == 0 || Width_ <= 0 || Height_ <= 0) return;
  // The passes work on a copy; the mix needs the old values.
  std::vector<std::uint8_t> blurred(Data_);
  const auto passes = static_cast<double>(Sizes.size());
  for (std::size_t pass = 0; pass < Sizes.size(); ++pass) {
    const std::int32_t size = std::min(std::max(Sizes[pass], 1) | 1, kMaxBlurSize);
    if (size == 1) continue;  // each pixel is its own average
    TRenderPhase phase(static_cast<double>(pass) / passes, static_cast<double>(pass + 1) / passes);
    BlurBox(*this, blurred.data(), 255, size);
  }
  for (std::int32_t r = 0; r < Height_; ++r) {
    const std::uint8_t* src = RowOf(*this, blurred.data(), r);
    std::uint8_t* dst = RowOf(*this, Data_.data(), r);
    if (f == 255)
      std::copy_n(src, Width_, dst);
    else
      for (std::int32_t x = 0; x < Width_; ++x) dst[x] = MixToward(dst[x], src[x], f);
  }
}

void TFxMask::Outline(std::int32_t Reach) {
  const std::int32_t d = std::clamp(Reach, 1, kMaxOutlineReach);
  // Without an interior (fewer than 2 d + 1 rows or columns) nothing changes.
  if (Width_ < 2 * d + 1 || Height_ < 2 * d + 1) return;
  std::vector<std::uint8_t> copy(Data_.begin(), Data_.begin() + static_cast<std::ptrdiff_t>(Height_) * BytesPerLine_);
  for (std::int32_t r = d; r < Height_ - d; ++r) {
    const std::uint8_t* up = BufferScanLine(r - d, copy.data());
    const std::uint8_t* mid = BufferScanLine(r, copy.data());
    const std::uint8_t* down = BufferScanLine(r + d, copy.data());
    std::uint8_t* dst = BufferScanLine(r, Data_.data());
    std::int32_t x = d;
#if defined(__SSE2__)
    // Sixteen pixels at a time: |a - b| of bytes as the sum of the two
    // saturating differences, the four summed in 16 bits, shifted, and
    // packed back with unsigned saturation (the min with 255).
    const __m128i zero = _mm_setzero_si128();
    auto absdiff = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); };
    for (; x + 16 <= Width_ - d; x += 16) {
      auto at = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
      const __m128i d0 = absdiff(at(down + x), at(up + x));
      const __m128i d1 = absdiff(at(mid + x + d), at(mid + x - d));
      const __m128i d2 = absdiff(at(down + x - d), at(up + x + d));
      const __m128i d3 = absdiff(at(down + x + d), at(up + x - d));
      const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(d0, zero), _mm_unpacklo_epi8(d1, zero)),
                                       _mm_add_epi16(_mm_unpacklo_epi8(d2, zero), _mm_unpacklo_epi8(d3, zero)));
      const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(d0, zero), _mm_unpackhi_epi8(d1, zero)),
                                       _mm_add_epi16(_mm_unpackhi_epi8(d2, zero), _mm_unpackhi_epi8(d3, zero)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                       _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2)));
    }
#endif
    for (; x < Width_ - d; ++x) {
      const std::uint32_t e = AbsDiff(down[x], up[x]) + AbsDiff(mid[x + d], mid[x - d]) +
                              AbsDiff(down[x - d], up[x + d]) + AbsDiff(down[x + d], up[x - d]);
      dst[x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(e >> 2, 255));
    }
    if ((r & 63) == 0) RenderCheckpoint(r, Height_);
  }
}

// The 25-tap sum S(x, r) = sum of T(clamp(x + i), clamp(r + j)) for
// i, j in -2..2 is computed separably. Clamping a tap equals replicating the
// edge pixel, so each row's horizontal 5-tap sums are taken over the row with
// two copies of each edge pixel added on either side; the vertical sum is a
// per-column accumulator that gains the entering row's horizontal sums and
// loses the leaving row's, rows clamped the same way. This gives the same S
// as the 25 clamped taps for every line length.
//
// Every pass walks rows front to back. Only the horizontal sums of the rows
// in the vertical window are kept (a ring of eight rows); a row's sums are
// taken before the row is overwritten, because the output row r is written
// only after rows up to r + 2 have been summed. S <= 25 * 255 = 6375, so the
// sums and the accumulator fit in 16 bits (the accumulator's intermediate
// wrap-around in add-then-subtract cancels exactly).
void TFxMask::Blur(std::uint8_t Amount, std::int32_t Size) {
  const std::uint32_t f = BlurFactor(Amount);
  // f = 0 keeps every pixel; an empty mask has nothing to blur.
  if (f == 0 || Width_ <= 0 || Height_ <= 0) return;
  // The box: odd and at most kMaxBlurSize.
  const std::int32_t size = std::min(std::max(Size, 1) | 1, kMaxBlurSize);
  if (size == 1) return;  // each pixel is its own average
  if (size != 5) return BlurBox(*this, Data_.data(), f, size);
  const std::int32_t w = Width_, h = Height_;
  const std::size_t n = static_cast<std::size_t>(w);

  // All scratch memory is taken before the first pixel changes.
  std::vector<std::uint16_t> ring(kBlurRingRows * n);
  std::vector<std::uint16_t> acc(n, 0);
  std::vector<std::uint8_t> padded(n + 4);
  auto sums = [&](std::int32_t r) { return ring.data() + static_cast<std::size_t>(r & (kBlurRingRows - 1)) * n; };
  auto sumRow = [&](std::int32_t r) {
    const std::uint8_t* src = BufferScanLine(r, Data_.data());
    padded[0] = padded[1] = src[0];
    std::copy_n(src, w, padded.begin() + 2);
    padded[n + 2] = padded[n + 3] = src[w - 1];
    HorizontalSums5(padded.data(), sums(r), w);
  };

  const std::int32_t first = std::min(2, h - 1);
  for (std::int32_t r = 0; r <= first; ++r) sumRow(r);
  // Window of row 0: rows 0, 0, 0, 1, 2, each clamped to the last row.
  for (std::int32_t j = -2; j <= 2; ++j) {
    const std::uint16_t* s = sums(std::clamp(j, 0, h - 1));
    for (std::size_t x = 0; x < n; ++x) acc[x] = static_cast<std::uint16_t>(acc[x] + s[x]);
  }
  for (std::int32_t r = 0; r < h; ++r) {
    // Row r's window is rows r - 2..r + 2: row r + 2 enters, row r - 3
    // leaves (row 0 has its window already; entering and leaving the same
    // row leaves the accumulator as it is).
    const std::uint16_t* enter = sums(0);
    const std::uint16_t* leave = sums(0);
    if (r > 0) {
      if (r + 2 < h) sumRow(r + 2);
      enter = sums(std::min(r + 2, h - 1));
      leave = sums(std::max(r - 3, 0));
    }
    BlurRow(BufferScanLine(r, Data_.data()), acc.data(), enter, leave, w, f);
  }
}

void TFxMask::Spray(std::int32_t Amount, std::int32_t BlocksX, std::int32_t BlocksY) {
  // Row 0 first: a mask without rows raises EInvalidLine before any change.
  std::uint8_t* row0 = ScanLine(0);
  const std::int32_t amount = std::clamp(Amount, 0, kMaxSprayAmount);
  // Rows without pixels draw nothing.
  if (Width_ <= 0) return;
  const std::int32_t bx = std::clamp(BlocksX, 1, Width_);
  const std::int32_t by = std::clamp(BlocksY, 1, Height_);
  if (bx == Width_ && by == Height_) {
    // One block per pixel: the three draws of a pixel, then its value.
    for (std::int32_t y = 0; y < Height_; ++y) {
      std::uint8_t* dst = row0 - static_cast<std::ptrdiff_t>(y) * BytesPerLine_;
      for (std::int32_t x = 0; x < Width_; ++x) {
        const std::int32_t d = Random(amount + 1);
        const std::int32_t sx = std::clamp(x + d - Random(2 * d), 0, Width_ - 1);
        const std::int32_t sy = std::clamp(y + d - Random(2 * d), 0, Height_ - 1);
        // The source row is clamped into the mask: no range check needed.
        dst[x] = row0[-static_cast<std::ptrdiff_t>(sy) * BytesPerLine_ + sx];
      }
    }
    return;
  }
  // Blocks: a block row draws the displacements of all its blocks, left to
  // right, when its first pixel row comes; they are kept in pixels.
  const double blockW = static_cast<double>(Width_) / bx, blockH = static_cast<double>(Height_) / by;
  std::vector<std::int32_t> blockOf(static_cast<std::size_t>(Width_));
  for (std::int32_t x = 0; x < Width_; ++x)
    blockOf[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(static_cast<std::int64_t>(x) * bx / Width_);
  std::vector<std::int32_t> dx(static_cast<std::size_t>(bx)), dy(static_cast<std::size_t>(bx));
  std::int32_t drawnRow = -1;
  for (std::int32_t y = 0; y < Height_; ++y) {
    const auto blockRow = static_cast<std::int32_t>(static_cast<std::int64_t>(y) * by / Height_);
    for (; drawnRow < blockRow; ++drawnRow) {
      for (std::int32_t c = 0; c < bx; ++c) {
        const std::int32_t d = Random(amount + 1);
        const std::int32_t rx = d - Random(2 * d);
        const std::int32_t ry = d - Random(2 * d);
        dx[static_cast<std::size_t>(c)] = SaturateInt32(RoundHalfEven(rx * blockW));
        dy[static_cast<std::size_t>(c)] = SaturateInt32(RoundHalfEven(ry * blockH));
      }
    }
    std::uint8_t* dst = row0 - static_cast<std::ptrdiff_t>(y) * BytesPerLine_;
    for (std::int32_t x = 0; x < Width_; ++x) {
      const auto c = static_cast<std::size_t>(blockOf[static_cast<std::size_t>(x)]);
      const auto sx = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{x} + dx[c], 0, Width_ - 1));
      const auto sy = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{y} + dy[c], 0, Height_ - 1));
      dst[x] = row0[-static_cast<std::ptrdiff_t>(sy) * BytesPerLine_ + sx];
    }
    if ((y & 63) == 0) RenderCheckpoint(y, Height_);
  }
}

void TFxMask::HorzMirror() {
  for (std::int32_t y = 0; y < Height_; ++y) {
    std::uint8_t* row = BufferScanLine(y, Data_.data());
    std::reverse(row, row + Width_);
  }
}

void TFxMask::VertMirror() {
  for (std::int32_t r = 0; r < Height_ / 2; ++r)
    std::swap_ranges(BufferScanLine(r, Data_.data()), BufferScanLine(r, Data_.data()) + BytesPerLine_,
                     BufferScanLine(Height_ - 1 - r, Data_.data()));
}
