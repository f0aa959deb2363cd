// Stretched pictures drawn smoothly: an icon lies on the given colour first,
// any other picture keeps its own transparency.

#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/graphic.h"
#include "platform/smooth_draw.h"

namespace {

// A 2 x 2 picture: the left column opaque blue, the right one transparent.
template <class Picture>
Picture HalfTransparent() {
  Picture picture(2, 2);
  for (int y = 0; y < 2; ++y) {
    std::uint8_t* p = picture.Pixel(0, y);
    p[0] = 255;  // blue
    p[3] = 255;
  }
  return picture;
}

TEST(DrawSmoothStretched, AnIconLiesOnTheColourOtherPicturesKeepTheirTransparency) {
  const TIcon icon = HalfTransparent<TIcon>();
  const TAlphaImage image = HalfTransparent<TAlphaImage>();
  const TGraphic* pictures[] = {&icon, &image};
  for (const TGraphic* picture : pictures) {
    TBitmap target(8, 8, pf24bit);
    target.Canvas().Brush = TBrush{clWhite, bsSolid};
    target.Canvas().FillRect(Rect(0, 0, 8, 8));
    // Four times as large, one row down.
    DrawSmoothStretched(target, *picture, clRed, 1, 4, 4);
    const bool isIcon = picture == &icon;
    EXPECT_EQ(target.PixelRGB(0, 4), (TRGB{0, 0, 255})) << picture->ClassName();
    EXPECT_EQ(target.PixelRGB(7, 4), isIcon ? (TRGB{255, 0, 0}) : (TRGB{255, 255, 255})) << picture->ClassName();
    // Above the picture the target stays as it was.
    EXPECT_EQ(target.PixelRGB(7, 0), (TRGB{255, 255, 255})) << picture->ClassName();
  }
}

}  // namespace
