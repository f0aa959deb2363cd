#pragma once
// A picture whose top-left pixel is marked, for finding where tiles and
// placed pictures land.

#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"

// A w x h green (lime) picture with a red top-left pixel.
inline std::unique_ptr<TBitmap> MarkedPicture(int w, int h) {
  auto b = std::make_unique<TBitmap>(w, h, pf24bit);
  b->Canvas().Brush = TBrush{clLime, bsSolid};
  b->Canvas().FillRect(Rect(0, 0, w, h));
  std::uint8_t* p = b->ScanLine(0);
  p[0] = 0, p[1] = 0, p[2] = 255;
  return b;
}

// Positions of the red marker pixels in a bitmap, row by row.
inline std::vector<TPoint> Markers(const TBitmap& b) {
  std::vector<TPoint> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.PixelRGB(x, y) == (TRGB{255, 0, 0})) out.push_back(TPoint{x, y});
  return out;
}
