#pragma once
// Drawing a picture resampled smoothly: enlarged (or reduced) by any real
// factor, each target pixel interpolated bilinearly from the picture. Used
// where the effect renderer draws pictures at a render scale other than 1,
// so that a magnified texture or background looks like the screen's, only
// smooth.

#include <cstdint>

#include "types.h"

class TBitmap;
class TGraphic;

// Where the picture goes: its top-left corner at (X, Y) of the target, each
// picture pixel ScaleX x ScaleY target pixels. Tiled repeats it every
// picture width and height in both directions over the whole target.
struct TSmoothPlacement {
  double X = 0, Y = 0;
  double ScaleX = 1, ScaleY = 1;
  bool Tiled = false;
};

// Draws graphic (a bitmap of any format, opaque, or an alpha picture) onto
// a 24- or 32-bit target: every target pixel whose centre lies on the
// picture (on any tile when tiled) takes the picture's colour at that
// centre - bilinear between the four nearest picture pixels' centres, edge
// pixels extended, across a tile seam the next tile's pixels - laid over
// the target by its opacity (colours interpolated premultiplied). The
// fourth byte of a 32-bit target is left alone. Clipped to the target;
// nothing for an empty picture, a scale <= 0 or another target format.
void DrawSmooth(TBitmap& target, const TGraphic& graphic, const TSmoothPlacement& placement);
// DrawSmooth of graphic stretched ScaleX x ScaleY with its top-left corner at
// (0, Y); an icon lies on the colour `under` first, as StretchDrawGraphic
// lays it.
void DrawSmoothStretched(TBitmap& target, const TGraphic& graphic, TColor under, double Y, double ScaleX,
                         double ScaleY);
