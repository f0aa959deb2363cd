// The mask filters: Outline, Blur, Spray, HorzMirror, VertMirror. They work
// on the coverage buffer alone and keep the mask's size.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "mask.h"
#include "random.h"

namespace {

inline std::uint32_t AbsDiff(std::uint8_t a, std::uint8_t b) { return a > b ? a - b : b - a; }

// Largest spray amount whose 2d still fits a 32-bit Random argument; any
// larger displacement is clamped to the mask anyway.
constexpr std::int32_t kMaxSprayAmount = 0x3FFFFFFF;

}  // namespace

std::uint32_t BlurFactor(std::uint32_t Amount) {
  return static_cast<std::uint32_t>(RoundHalfEven(std::min<std::uint32_t>(Amount, 100) * 255 / 100.0));
}

void TFxMask::Outline() {
  // Without an interior (fewer than 3 rows or columns) nothing changes.
  if (Width_ < 3 || Height_ < 3) return;
  std::vector<std::uint8_t> copy(Data_.begin(), Data_.begin() + static_cast<std::ptrdiff_t>(Height_) * BytesPerLine_);
  for (std::int32_t r = 1; r < Height_ - 1; ++r) {
    const std::uint8_t* up = BufferScanLine(r - 1, copy.data());
    const std::uint8_t* mid = BufferScanLine(r, copy.data());
    const std::uint8_t* down = BufferScanLine(r + 1, copy.data());
    std::uint8_t* dst = BufferScanLine(r, Data_.data());
    for (std::int32_t x = 1; x < Width_ - 1; ++x) {
      const std::uint32_t e = AbsDiff(down[x], up[x]) + AbsDiff(mid[x + 1], mid[x - 1]) +
                              AbsDiff(down[x - 1], up[x + 1]) + AbsDiff(down[x + 1], up[x - 1]);
      dst[x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(e >> 2, 255));
    }
  }
}

// The 25-tap sum S(x, r) = sum of T(clamp(x + i), clamp(r + j)) for
// i, j in -2..2 is computed separably: each row's horizontal 5-tap sums over
// the edge-replicated row (a running sum), then a running sum of five of those
// rows down each column. Clamping a tap equals replicating the edge pixel, so
// this gives the same S as the 25 clamped taps for every line length.
void TFxMask::Blur(std::uint8_t Amount) {
  const std::uint32_t f = BlurFactor(Amount);
  // f = 0 keeps every pixel; an empty mask has nothing to blur.
  if (f == 0 || Width_ <= 0 || Height_ <= 0) return;
  const std::int32_t w = Width_, h = Height_;

  std::vector<std::uint16_t> rowSums(static_cast<std::size_t>(w) * h);
  std::vector<std::uint8_t> padded(static_cast<std::size_t>(w) + 4);
  for (std::int32_t r = 0; r < h; ++r) {
    const std::uint8_t* src = BufferScanLine(r, Data_.data());
    padded[0] = padded[1] = src[0];
    std::copy_n(src, w, padded.begin() + 2);
    padded[w + 2] = padded[w + 3] = src[w - 1];
    std::uint16_t* sums = rowSums.data() + static_cast<std::size_t>(r) * w;
    std::uint32_t s = padded[0] + padded[1] + padded[2] + padded[3] + padded[4];
    sums[0] = static_cast<std::uint16_t>(s);
    for (std::int32_t x = 1; x < w; ++x) {
      s += padded[x + 4] - padded[x - 1];
      sums[x] = static_cast<std::uint16_t>(s);
    }
  }

  auto sumRow = [&](std::int32_t r) { return rowSums.data() + static_cast<std::size_t>(std::clamp(r, 0, h - 1)) * w; };
  std::vector<std::uint32_t> column(static_cast<std::size_t>(w), 0);
  for (std::int32_t j = -2; j <= 2; ++j) {
    const std::uint16_t* sums = sumRow(j);
    for (std::int32_t x = 0; x < w; ++x) column[x] += sums[x];
  }
  for (std::int32_t r = 0; r < h; ++r) {
    std::uint8_t* dst = BufferScanLine(r, Data_.data());
    if (f == 255) {
      // Full strength: the pixel becomes the average.
      for (std::int32_t x = 0; x < w; ++x) dst[x] = static_cast<std::uint8_t>(RoundDiv25(column[x]));
    } else {
      for (std::int32_t x = 0; x < w; ++x)
        dst[x] = MixToward(dst[x], static_cast<std::uint8_t>(RoundDiv25(column[x])), f);
    }
    if (r + 1 < h) {
      const std::uint16_t* enter = sumRow(r + 3);
      const std::uint16_t* leave = sumRow(r - 2);
      for (std::int32_t x = 0; x < w; ++x) column[x] = column[x] + enter[x] - leave[x];
    }
  }
}

void TFxMask::Spray(std::int32_t Amount) {
  // Row 0 first: a mask without rows raises EInvalidLine before any change.
  std::uint8_t* row0 = ScanLine(0);
  const std::int32_t amount = std::clamp(Amount, 0, kMaxSprayAmount);
  for (std::int32_t y = 0; y < Height_; ++y) {
    std::uint8_t* dst = row0 - static_cast<std::ptrdiff_t>(y) * BytesPerLine_;
    for (std::int32_t x = 0; x < Width_; ++x) {
      const std::int32_t d = Random(amount + 1);
      const std::int32_t sx = std::clamp(x + d - Random(2 * d), 0, Width_ - 1);
      const std::int32_t sy = std::clamp(y + d - Random(2 * d), 0, Height_ - 1);
      dst[x] = ScanLine(sy)[sx];
    }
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
