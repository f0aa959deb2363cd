// Alpha pictures, icons and the picture holder.

#include "graphic.h"

#include <algorithm>
#include <cstdlib>

#include "bitmap.h"
#include "canvas.h"
#include "picture_io.h"

namespace {

// One channel moved from v toward t by alpha a (0..255).
std::uint8_t MixAlpha(std::uint8_t v, std::uint8_t t, std::uint8_t a) {
  // Integer arithmetic: v = 0, t = 255, a = 128 gives 128; a = 255 gives exactly t and a = 0
  // leaves v.
  return static_cast<std::uint8_t>(v + (t - v) * a / 255);
}

// Blends one icon pixel (blue, green, red, alpha) onto pixel p of target.
void BlendIconPixel(TBitmap& target, std::uint8_t* p, const std::uint8_t* bgra) {
  const std::uint8_t a = bgra[3];
  // A fully transparent pixel leaves the target untouched.
  if (a == 0) return;
  // A paletted target is mixed in RGB from its palette entry and stores the index PaletteIndexOf
  // returns for the mixed colour.
  if (target.PixelFormat() == pf8bit) {
    const TRGB under = target.Palette()[*p];
    const TRGB mixed{MixAlpha(under.r, bgra[2], a), MixAlpha(under.g, bgra[1], a), MixAlpha(under.b, bgra[0], a)};
    *p = target.PaletteIndexOf(mixed);
    return;
  }
  // Otherwise the first three bytes of the target pixel are mixed with the icon's blue, green and
  // red in that order; any fourth byte is left as it is.
  for (int c = 0; c < 3; ++c) p[c] = MixAlpha(p[c], bgra[c], a);
}

}  // namespace

TAlphaImage::TAlphaImage(std::int32_t width, std::int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  // 1 << 28 pixels at 4 bytes each is the 1 GiB limit; negative sizes were already clamped to 0.
  if (static_cast<std::int64_t>(width_) * height_ > (std::int64_t{1} << 28))
    throw Exception("Out of memory: picture too large");
  bgra_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

void TAlphaImage::Draw(TCanvas& canvas, std::int32_t x, std::int32_t y) const {
  TBitmap* target = canvas.Target();
  if (!target || Empty()) return;
  // The visible part in target coordinates, in 64 bits so x + width cannot overflow; an empty
  // range draws nothing.
  const std::int64_t x0 = std::max<std::int64_t>(x, 0), x1 = std::min<std::int64_t>(std::int64_t{x} + width_, target->Width());
  const std::int64_t y0 = std::max<std::int64_t>(y, 0), y1 = std::min<std::int64_t>(std::int64_t{y} + height_, target->Height());
  const int bpp = target->BytesPerPixel();
  for (std::int64_t ty = y0; ty < y1; ++ty) {
    std::uint8_t* row = target->ScanLine(static_cast<std::int32_t>(ty));
    // The source column starts at x0 - x, skipping whatever lies left of or above the target.
    const std::uint8_t* src = Pixel(static_cast<std::int32_t>(x0 - x), static_cast<std::int32_t>(ty - y));
    for (std::int64_t tx = x0; tx < x1; ++tx, src += 4) BlendIconPixel(*target, row + tx * bpp, src);
  }
}

void TAlphaImage::StretchDraw(TCanvas& canvas, const TRect& rect) const {
  TBitmap* target = canvas.Target();
  if (!target || Empty() || rect.IsEmpty()) return;
  const std::int64_t dw = std::int64_t{rect.Right} - rect.Left, dh = std::int64_t{rect.Bottom} - rect.Top;
  const std::int64_t x0 = std::max<std::int64_t>(rect.Left, 0), x1 = std::min<std::int64_t>(rect.Right, target->Width());
  const std::int64_t y0 = std::max<std::int64_t>(rect.Top, 0), y1 = std::min<std::int64_t>(rect.Bottom, target->Height());
  const int bpp = target->BytesPerPixel();
  for (std::int64_t ty = y0; ty < y1; ++ty) {
    // Samples the source at the centre of each destination pixel: a 2-row picture drawn 4 rows
    // high reads source rows 0, 0, 1, 1 for target rows 0 to 3, from (2k + 1) * 2 / 8.
    const auto sy = static_cast<std::int32_t>(((ty - rect.Top) * 2 + 1) * height_ / (dh * 2));
    std::uint8_t* row = target->ScanLine(static_cast<std::int32_t>(ty));
    for (std::int64_t tx = x0; tx < x1; ++tx) {
      const auto sx = static_cast<std::int32_t>(((tx - rect.Left) * 2 + 1) * width_ / (dw * 2));
      BlendIconPixel(*target, row + tx * bpp, Pixel(sx, sy));
    }
  }
}

std::unique_ptr<TGraphic> TAlphaImage::Clone() const { return std::make_unique<TAlphaImage>(*this); }

// Stops at the first alpha below 255; an empty picture counts as opaque.
bool TAlphaImage::Opaque() const {
  for (size_t i = 3; i < bgra_.size(); i += 4)
    if (bgra_[i] != 255) return false;
  return true;
}

// Assigning to itself does nothing; otherwise the other picture's graphic is cloned (null clears)
// and OnChange fires even when nothing differs.
void TPicture::Assign(const TPersistent* Source) {
  if (const auto* picture = dynamic_cast<const TPicture*>(Source)) {
    if (picture == this) return;
    SetGraphic(picture->Graphic());
    return;
  }
  // A bare graphic is cloned, so the caller keeps ownership of its own.
  if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    SetGraphic(graphic);
    return;
  }
  TPersistent::Assign(Source);
}

void TPicture::SetGraphic(const TGraphic* graphic) {
  SetGraphic(graphic ? graphic->Clone() : std::unique_ptr<TGraphic>());
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  Changed();
}

void TPicture::LoadFromFile(const std::string& path) {
  SetGraphic(LoadPictureFile(path));  // throws before anything changes
}
