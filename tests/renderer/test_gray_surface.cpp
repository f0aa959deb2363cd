// The mask's grey drawing surface: text output onto a bare grey buffer
// matches the bitmap text output, and masks drawn one after another (of
// different sizes, qualities and fonts, small and very large) each equal the
// reduction of their own freshly drawn supersampled text.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "fx_font.h"
#include "mask.h"
#include "platform/text.h"
#include "platform/text_p.h"

namespace {

TLogFont ChineseFont(std::int32_t height) {
  TLogFont lf;
  lf.FaceName = "MS Sans Serif";
  lf.CharSet = GB2312_CHARSET;
  lf.Height = height;
  return lf;
}

TEST(GraySurfaceTest, MatchesTextOutOnAGreyBitmapAndReportsTheInkedRows) {
  TLogFont plain = ChineseFont(-60);
  TLogFont styled = plain;
  styled.Italic = 1;
  styled.Underline = 1;
  styled.Weight = FW_BOLD;
  TLogFont turned = plain;
  turned.Escapement = 300;
  for (const TLogFont& lf : {plain, styled, turned}) {
    const std::int32_t w = 150, h = 90, stride = 152;
    TBitmap bitmap(w, h, pf8bit);
    TextOutW(bitmap, -7, 11, lf, clWhite, u"国A国");

    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(stride) * h, 0);
    TGraySurface surface;
    surface.Data = buffer.data();
    surface.Stride = stride;
    surface.Width = w;
    surface.Height = h;
    TextOutGray(surface, -7, 11, lf, u"国A国");

    ASSERT_LE(surface.FirstRow, surface.LastRow);
    for (std::int32_t y = 0; y < h; ++y) {
      const std::uint8_t* row = buffer.data() + static_cast<std::size_t>(y) * stride;
      ASSERT_TRUE(std::equal(row, row + w, bitmap.ScanLine(y))) << "row " << y;
      const bool inked = std::any_of(row, row + w, [](std::uint8_t v) { return v != 0; });
      if (y < surface.FirstRow || y > surface.LastRow) {
        EXPECT_FALSE(inked) << "row " << y;
      }
      if (y == surface.FirstRow || y == surface.LastRow) {
        EXPECT_TRUE(inked) << "row " << y;
      }
      // Nothing is written past the surface's width.
      EXPECT_EQ(row[w], 0);
      EXPECT_EQ(row[w + 1], 0);
    }
  }
}

TEST(GraySurfaceTest, EmptySurfaceOrTextDrawsNothing) {
  std::uint8_t byte = 0;
  TGraySurface surface;
  surface.Data = &byte;
  surface.Stride = 4;
  TextOutGray(surface, 0, 0, ChineseFont(-20), u"国");
  surface.Width = surface.Height = 1;
  TextOutGray(surface, 0, 0, ChineseFont(-20), u"");
  EXPECT_EQ(byte, 0);
  EXPECT_GT(surface.FirstRow, surface.LastRow);
}

// The mask of canvas's current font, compared with an independent reduction
// of the text drawn on a new grey bitmap of exactly the supersampled size.
void ExpectMaskMatchesReference(TFxMask& mask, const TCanvas& canvas, std::u16string_view text, TSize extent,
                                TPoint origin) {
  mask.DrawMaskEx(text, extent, origin);
  const std::int32_t s = mask.Scale();
  TBitmap gray(extent.cx * s, extent.cy * s, pf8bit);
  TLogFont lf = canvas.Font.LogFont();
  lf.Height *= s;
  lf.Width *= s;
  TextOutW(gray, origin.X * s, origin.Y * s, lf, clWhite, text);
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(mask.BytesPerLine()) * extent.cy);
  ReduceGray(mask.Quality(), gray.ScanLine(0), gray.BytesPerLine(), extent.cx, extent.cy, expected.data(),
             mask.BytesPerLine());
  ASSERT_EQ(mask.Width(), extent.cx);
  ASSERT_EQ(mask.Height(), extent.cy);
  for (std::int32_t y = 0; y < extent.cy; ++y)
    ASSERT_TRUE(std::equal(mask.ScanLine(y), mask.ScanLine(y) + extent.cx,
                           expected.data() + static_cast<std::size_t>(extent.cy - 1 - y) * mask.BytesPerLine()))
        << "row " << y << " of " << extent.cx << " x " << extent.cy << " at quality " << int(mask.Quality());
}

TEST(GraySurfaceTest, SuccessiveMasksEachMatchTheirOwnReference) {
  TCanvas canvas;
  TFxFont font(&canvas);
  TFxFont other(&canvas);
  struct Step {
    std::int32_t height;
    TFxQuality quality;
    TSize extent;
    TPoint origin;
    TFxFont* owner;
  };
  // Large, then small (the leftover ink of the large one must not show),
  // then a second mask, then shapes that cut the text at the edges.
  const Step steps[] = {
      {-200, aqHigh, {210, 290}, {0, 0}, &font},      {-20, aqHigh, {25, 30}, {0, 0}, &font},
      {-20, aqNormal, {25, 30}, {3, 2}, &other},      {-200, aqLow, {60, 300}, {-40, 0}, &font},
      {-90, aqNone, {100, 40}, {5, -30}, &other},     {-200, aqHigh, {210, 290}, {0, 0}, &font},
      {-35, aqHigh, {41, 50}, {1, 1}, &other},
  };
  for (const Step& step : steps) {
    canvas.Font.SetLogFont(ChineseFont(step.height));
    step.owner->SetQuality(step.quality);
    ExpectMaskMatchesReference(*step.owner->Mask(), canvas, u"国A", step.extent, step.origin);
  }
}

TEST(GraySurfaceTest, VeryLargeMaskThenSmallOne) {
  TCanvas canvas;
  TFxFont font(&canvas);
  font.SetQuality(aqHigh);
  // About 1200 x 1700 pixels: a grey image far above what is kept between drawings.
  canvas.Font.SetLogFont(ChineseFont(-1200));
  ExpectMaskMatchesReference(*font.Mask(), canvas, u"国", font.TextExtent(u"国"), TPoint{0, 0});
  canvas.Font.SetLogFont(ChineseFont(-40));
  ExpectMaskMatchesReference(*font.Mask(), canvas, u"国", font.TextExtent(u"国"), TPoint{0, 0});
}

}  // namespace
