// Drawing operations of the canvas on its target bitmap.

#include "canvas.h"

#include <algorithm>
#include <cstring>

#include "bitmap.h"
#include "graphic.h"
#include "text.h"

namespace {

// True when pixel (x, y) lies on a line of the hatch pattern. The pattern is
// 8 x 8 pixels anchored at the bitmap's top-left corner.
bool OnHatch(TBrushStyle style, std::int32_t x, std::int32_t y) {
  // Lines repeat every 8 pixels in absolute bitmap coordinates. A forward diagonal pixel has x-y
  // divisible by 8, as (9,1). A backward diagonal pixel has x+y divisible by 8, as (3,5).
  const bool horizontal = (y & 7) == 0, vertical = (x & 7) == 0;
  const bool forward = ((x - y) & 7) == 0, backward = ((x + y) & 7) == 0;
  switch (style) {
    case bsHorizontal: return horizontal;
    case bsVertical: return vertical;
    case bsFDiagonal: return forward;
    case bsBDiagonal: return backward;
    case bsCross: return horizontal || vertical;
    case bsDiagCross: return forward || backward;
    // Styles without a pattern count every pixel as covered.
    default: return true;
  }
}

// rect intersected with the bitmap; empty when nothing is visible.
TRect ClipToBitmap(const TRect& rect, const TBitmap& bitmap) {
  // Right and Bottom are exclusive. For example, (-5,2,10,4) on an 8-wide bitmap becomes
  // (0,2,8,4).
  return TRect{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, bitmap.Width()),
               std::min(rect.Bottom, bitmap.Height())};
}

// Paints rect with brush: solid fills it, hatched draws its lines, clear
// does nothing.
void PaintWithBrush(TBitmap& bitmap, const TRect& rect, const TBrush& brush) {
  if (brush.Style == bsClear) return;
  const TRect clip = ClipToBitmap(rect, bitmap);
  if (clip.IsEmpty()) return;
  // The colour is converted to the bitmap's own pixel bytes once for the whole fill.
  const auto pixel = bitmap.NativePixel(ColorToRGB(brush.Color));
  const int bpp = bitmap.BytesPerPixel();
  if (brush.Style == bsSolid) {
    // One row of the colour, built once and copied into every row.
    const size_t offset = static_cast<size_t>(clip.Left) * bpp;
    const size_t bytes = static_cast<size_t>(clip.Right - clip.Left) * bpp;
    if (bpp == 1) {
      // An 8-bit pixel is one palette index byte, so memset fills the row span directly.
      for (std::int32_t y = clip.Top; y < clip.Bottom; ++y) std::memset(bitmap.ScanLine(y) + offset, pixel[0], bytes);
      return;
    }
    // The first clipped row is filled pixel by pixel. The later rows copy that finished span.
    std::uint8_t* first = bitmap.ScanLine(clip.Top) + offset;
    for (size_t i = 0; i < bytes; i += static_cast<size_t>(bpp)) std::memcpy(first + i, pixel.data(), static_cast<size_t>(bpp));
    for (std::int32_t y = clip.Top + 1; y < clip.Bottom; ++y) std::memcpy(bitmap.ScanLine(y) + offset, first, bytes);
    return;
  }
  // Hatch tests use absolute x and y, so separate fills share one aligned pattern.
  for (std::int32_t y = clip.Top; y < clip.Bottom; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (std::int32_t x = clip.Left; x < clip.Right; ++x)
      if (brush.Style == bsSolid || OnHatch(brush.Style, x, y))
        std::memcpy(row + static_cast<size_t>(x) * bpp, pixel.data(), static_cast<size_t>(bpp));
  }
}

}  // namespace

void TCanvas::FillRect(const TRect& rect) {
  if (target_) PaintWithBrush(*target_, rect, Brush);
}

void TCanvas::FrameRect(const TRect& rect) {
  if (!target_ || rect.IsEmpty()) return;
  // The top and bottom strips span the full width. The side strips run from Top+1 to Bottom-1, so
  // the corners are painted once. A rect one pixel high paints the same row twice and gets empty
  // sides.
  PaintWithBrush(*target_, TRect{rect.Left, rect.Top, rect.Right, rect.Top + 1}, Brush);
  PaintWithBrush(*target_, TRect{rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, Brush);
  PaintWithBrush(*target_, TRect{rect.Left, rect.Top + 1, rect.Left + 1, rect.Bottom - 1}, Brush);
  PaintWithBrush(*target_, TRect{rect.Right - 1, rect.Top + 1, rect.Right, rect.Bottom - 1}, Brush);
}

void TCanvas::BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const TCanvas& src,
                     std::int32_t sx, std::int32_t sy) {
  // A size of zero or less copies nothing. Clipping is left to CopyBitmapRect.
  if (!target_ || !src.target_ || w <= 0 || h <= 0) return;
  CopyBitmapRect(*src.target_, sx, sy, *target_, x, y, w, h);
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TGraphic& graphic) {
  // The graphic draws itself back onto this canvas.
  if (target_) graphic.Draw(*this, x, y);
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  if (target_) graphic.StretchDraw(*this, rect);
}

void TCanvas::TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) {
  // The text uses the font's own colour; the brush is not used.
  if (target_) TextOutW(*target_, x, y, Font.LogFont(), Font.Color(), text);
}

TSize TCanvas::TextExtent(std::u16string_view text) const {
  // Without a target, even measuring gives 0 x 0.
  if (!target_) return TSize{};
  return TextExtentW(Font.LogFont(), text);
}
