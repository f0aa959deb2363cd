// Bilinear resampling of pictures onto bitmaps, through premultiplied rows.

#include "smooth_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bitmap.h"
#include "canvas.h"
#include "graphic.h"

namespace {

// One picture row as premultiplied blue, green, red, alpha.
void PremultipliedRow(const TGraphic& graphic, std::int32_t y, std::uint8_t* out) {
  const std::int32_t w = graphic.Width();
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
    const std::uint8_t* src = bitmap->ScanLine(y);
    switch (bitmap->PixelFormat()) {
      case pf24bit:
        for (std::int32_t x = 0; x < w; ++x, src += 3, out += 4) out[0] = src[0], out[1] = src[1], out[2] = src[2], out[3] = 255;
        return;
      case pf32bit:
        for (std::int32_t x = 0; x < w; ++x, src += 4, out += 4) out[0] = src[0], out[1] = src[1], out[2] = src[2], out[3] = 255;
        return;
      default:
        for (std::int32_t x = 0; x < w; ++x, out += 4) {
          const TRGB c = bitmap->Palette()[src[x]];
          out[0] = c.b, out[1] = c.g, out[2] = c.r, out[3] = 255;
        }
        return;
    }
  }
  if (const auto* picture = dynamic_cast<const TAlphaImage*>(&graphic)) {
    for (std::int32_t x = 0; x < w; ++x, out += 4) {
      const std::uint8_t* p = picture->Pixel(x, y);
      const std::uint32_t a = p[3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
}

// Source sample of one target pixel along an axis: the two picture pixels
// and the weight of the second (0..256).
struct Tap {
  std::int32_t i0, i1;
  std::uint32_t f;
};

// The tap of target position t (its centre t + 0.5), or false when that
// centre lies off the picture (not tiled).
bool TapAt(std::int64_t t, double origin, double scale, std::int32_t size, bool tiled, Tap& tap) {
  const double along = (static_cast<double>(t) + 0.5 - origin) / scale;  // in picture pixels
  if (!tiled && (along < 0 || along >= size)) return false;
  const double u = along - 0.5;
  const double fl = std::floor(u);
  auto i = static_cast<std::int64_t>(fl);
  tap.f = static_cast<std::uint32_t>(std::lround((u - fl) * 256));
  if (tap.f == 256) ++i, tap.f = 0;
  if (tiled) {
    const std::int64_t m = ((i % size) + size) % size;
    tap.i0 = static_cast<std::int32_t>(m);
    tap.i1 = static_cast<std::int32_t>((m + 1) % size);
  } else {
    tap.i0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(i, 0, size - 1));
    tap.i1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(i + 1, 0, size - 1));
  }
  return true;
}

}  // namespace

void DrawSmooth(TBitmap& target, const TGraphic& graphic, const TSmoothPlacement& placement) {
  const std::int32_t gw = graphic.Width(), gh = graphic.Height();
  if (graphic.Empty() || !(placement.ScaleX > 0) || !(placement.ScaleY > 0)) return;
  if (target.PixelFormat() != pf24bit && target.PixelFormat() != pf32bit) return;
  const int bpp = target.BytesPerPixel();

  // The columns whose centres lie on the picture, with their taps.
  std::vector<std::int32_t> columns;
  std::vector<Tap> xtaps;
  for (std::int32_t x = 0; x < target.Width(); ++x) {
    Tap tap{};
    if (!TapAt(x, placement.X, placement.ScaleX, gw, placement.Tiled, tap)) continue;
    columns.push_back(x);
    xtaps.push_back(tap);
  }
  if (columns.empty()) return;

  // Two premultiplied picture rows, converted when first needed.
  std::vector<std::uint8_t> rows[2] = {std::vector<std::uint8_t>(static_cast<std::size_t>(gw) * 4),
                                       std::vector<std::uint8_t>(static_cast<std::size_t>(gw) * 4)};
  std::int32_t held[2] = {-1, -1};
  // Row j, converted into the slot that does not hold `keep` if need be.
  auto row = [&](std::int32_t j, std::int32_t keep) -> const std::uint8_t* {
    for (int k = 0; k < 2; ++k)
      if (held[k] == j) return rows[k].data();
    const int k = held[0] == keep ? 1 : 0;
    PremultipliedRow(graphic, j, rows[k].data());
    held[k] = j;
    return rows[k].data();
  };

  // Per target row the two picture rows are first mixed by the row's weight
  // (16 bits a channel, 256 times the value), then each pixel mixes two of
  // those by its column's weight.
  std::vector<std::uint16_t> mixed(static_cast<std::size_t>(gw) * 4);
  for (std::int32_t y = 0; y < target.Height(); ++y) {
    Tap ty{};
    if (!TapAt(y, placement.Y, placement.ScaleY, gh, placement.Tiled, ty)) continue;
    const std::uint8_t* r0 = row(ty.i0, ty.i1);
    const std::uint8_t* r1 = row(ty.i1, ty.i0);
    const std::uint32_t fy = ty.f, gy = 256 - fy;
    bool opaque = true;
    for (std::size_t i = 0; i < mixed.size(); ++i) {
      mixed[i] = static_cast<std::uint16_t>(r0[i] * gy + r1[i] * fy);
      if ((i & 3) == 3 && mixed[i] != 255 * 256) opaque = false;
    }
    std::uint8_t* dstRow = target.ScanLine(y);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Tap& tx = xtaps[i];
      const std::uint32_t fx = tx.f, gx = 256 - fx;
      const std::uint16_t* a = mixed.data() + static_cast<std::size_t>(tx.i0) * 4;
      const std::uint16_t* b = mixed.data() + static_cast<std::size_t>(tx.i1) * 4;
      std::uint8_t* p = dstRow + static_cast<std::size_t>(columns[i]) * bpp;
      // An opaque row (every bitmap) needs no opacity.
      if (opaque) {
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((a[k] * gx + b[k] * fx + 32768) >> 16);
        continue;
      }
      const std::uint32_t alpha = (a[3] * gx + b[3] * fx + 32768) >> 16;
      if (alpha == 0) continue;
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t v = (a[k] * gx + b[k] * fx + 32768) >> 16;
        p[k] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, v + (p[k] * (255 - alpha) + 127) / 255));
      }
    }
  }
}

void DrawSmoothStretched(TBitmap& target, const TGraphic& graphic, TColor under, double Y, double ScaleX,
                         double ScaleY) {
  const TSmoothPlacement placement{0, Y, ScaleX, ScaleY, false};
  if (!graphic.IsIcon()) {
    DrawSmooth(target, graphic, placement);
    return;
  }
  TBitmap onColour(graphic.Width(), graphic.Height(), pf24bit);
  onColour.Canvas().Brush = TBrush{under, bsSolid};
  onColour.Canvas().FillRect(Rect(0, 0, graphic.Width(), graphic.Height()));
  onColour.Canvas().Draw(0, 0, graphic);
  DrawSmooth(target, onColour, placement);
}
