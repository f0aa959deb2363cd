// Mask blending: the weight and mix arithmetic, backgrounds, clipping,
// BlendEx's foreground check and StretchDrawGraphic.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/bitmap.h"
#include "blend.h"
#include "platform/canvas.h"
#include "fx_font.h"
#include "platform/graphic.h"

namespace {

// Checks all 256 x 256 x 256 combinations of colour, target and weight. The expected value floors
// toward negative infinity, so a move toward a darker target rounds away from c. For example c =
// 100, k = 0, w = 1 gives floor(-100 / 256) = -1, so the result is 99, not 100.
TEST(BlendArithmeticTest, MixTowardIsFlooredForEveryInput) {
  for (int c = 0; c < 256; ++c)
    for (int k = 0; k < 256; ++k)
      for (int w = 0; w < 256; ++w) {
        // The division is done in floating point so that negative differences floor downward
        // instead of truncating toward zero as integer division would.
        const int expected = c + static_cast<int>(std::floor((k - c) * w / 256.0));
        ASSERT_EQ(MixToward(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(k), w), expected)
            << c << " " << k << " " << w;
      }
}

// AlphaFactor turns a percentage into a factor out of 256: 70 * 2.56 = 179.2 floors to 179. Alphas
// above 100 behave as 100, which is why the reference value clamps them.
TEST(BlendArithmeticTest, WeightForEveryMaskValueAndAlpha) {
  EXPECT_EQ(AlphaFactor(100), 256u);
  EXPECT_EQ(AlphaFactor(70), 179u);
  EXPECT_EQ(AlphaFactor(50), 128u);
  for (std::uint32_t alpha = 0; alpha <= 255; ++alpha) {
    const std::uint32_t a = std::min(alpha, 100u);
    for (std::uint32_t m = 0; m <= 255; ++m) {
      const std::uint32_t w = MaskWeight(static_cast<std::uint8_t>(m), AlphaFactor(alpha));
      // w = floor(m * floor(a * 2.56) / 256), computed in floating point.
      const auto expected = static_cast<std::uint32_t>(std::floor(m * std::floor(a * 256 / 100.0) / 256.0));
      ASSERT_EQ(w, expected) << "m " << m << " alpha " << alpha;
      // The factor is at most 256 and m at most 255, so the weight can never pass 255.
      ASSERT_LE(w, 255u);
      // Full weight needs both a full mask and full alpha. m = 254 at alpha 100 gives 254. m = 255
      // at alpha 99 gives factor 253 and weight floor(255 * 253 / 256) = 252.
      ASSERT_EQ(w == 255, m == 255 && a == 100) << "m " << m << " alpha " << alpha;
    }
  }
}

// An 8 x 6 target with a distinct colour in every pixel, a font bound to it
// and helpers to make masks.
struct Scene {
  // The font is bound to the target's canvas, so its blender draws into target. Byte 2 of each
  // pixel is red (see MarkedPicture), so red is 99 everywhere, green is 20y (at most 100) and blue
  // is 10x (at most 70). That makes every pixel distinct with no wrap-around.
  Scene() : target(8, 6, pf24bit), font(&target.Canvas()) {
    for (int y = 0; y < target.Height(); ++y)
      for (int x = 0; x < target.Width(); ++x) {
        std::uint8_t* p = target.ScanLine(y) + 3 * x;
        p[0] = static_cast<std::uint8_t>(10 * x), p[1] = static_cast<std::uint8_t>(20 * y), p[2] = 99;
      }
    original = Snapshot();
  }
  // Every call reuses the font's single mask: an empty-text DrawMaskEx resizes it to w x h, then
  // each row is filled. Calling it again overwrites any mask handed out earlier.
  TFxMask& MakeMask(int w, int h, std::uint8_t value) {
    TFxMask& mask = *font.Mask();
    mask.DrawMaskEx(u"", TSize{w, h}, TPoint{});
    for (int y = 0; y < h; ++y) std::fill_n(mask.ScanLine(y), w, value);
    return mask;
  }
  std::vector<TRGB> Snapshot() const {
    std::vector<TRGB> px;
    for (int y = 0; y < target.Height(); ++y)
      for (int x = 0; x < target.Width(); ++x) px.push_back(target.PixelRGB(x, y));
    return px;
  }
  // original is stored row-major, matching the order in which Snapshot pushes pixels.
  TRGB Original(int x, int y) const { return original[y * target.Width() + x]; }
  // With a clear brush the blend mixes over the existing canvas pixels; with a solid brush it
  // mixes over a box of the brush colour (see BackgroundIsBrushBoxOrCanvas).
  void ClearBrush() { target.Canvas().Brush = TBrush{clBlack, bsClear}; }
  void SolidBrush(TColor c) { target.Canvas().Brush = TBrush{c, bsSolid}; }

  TBitmap target;
  TFxFont font;
  std::vector<TRGB> original;
};

class BlendTest : public ::testing::Test, public Scene {};

TEST_F(BlendTest, ProbeValuesWhiteOverBlack) {
  struct Row {
    const char* name;
    std::uint8_t m, alpha, expected;
  };
  // Worked values for white over black. At m = 254 the weight is 254 and the result is floor(255 *
  // 254 / 256) = 253. At half alpha the weight is floor(255 * 128 / 256) = 127, and 0 + floor(255
  // * 127 / 256) = 126.
  const Row rows[] = {
      {"opaque", 255, 100, 255}, {"aqNormal maximum", 254, 100, 253}, {"half alpha", 255, 50, 126},
      {"zero mask", 0, 100, 0},  {"zero alpha", 255, 0, 0},          {"alpha 200 as 100", 255, 200, 255},
      {"alpha 200 at 254", 254, 200, 253},
  };
  for (const Row& r : rows) {
    // The solid black brush makes the background the brush box, so the result of the previous row
    // cannot feed into this one.
    SolidBrush(clBlack);
    font.Blender()->Blend(1, 1, clWhite, r.alpha, MakeMask(2, 2, r.m));
    EXPECT_EQ(target.PixelRGB(1, 1), (TRGB{r.expected, r.expected, r.expected})) << r.name;
    EXPECT_EQ(target.PixelRGB(2, 2), (TRGB{r.expected, r.expected, r.expected})) << r.name;
    // (0, 0) and (3, 1) lie just outside the 2 x 2 box placed at (1, 1).
    EXPECT_EQ(target.PixelRGB(0, 0), Original(0, 0)) << r.name;
    EXPECT_EQ(target.PixelRGB(3, 1), Original(3, 1)) << r.name;
  }
}

TEST_F(BlendTest, WeightOneFloorsDownwardMovesOnly) {
  // m = 1 at alpha 100: w = 1. Red moves down, green up, blue stays.
  SolidBrush(RGBToColor(100, 100, 100));
  font.Blender()->Blend(0, 0, RGBToColor(0, 255, 100), 100, MakeMask(1, 1, 1));
  // Red: 100 + floor(-100 / 256) = 99. Green: 100 + floor(155 / 256) = 100. Blue: the difference
  // is zero.
  EXPECT_EQ(target.PixelRGB(0, 0), (TRGB{99, 100, 100}));
}

TEST_F(BlendTest, BackgroundIsBrushBoxOrCanvas) {
  // Solid brush, alpha 0: a box of the brush colour.
  SolidBrush(clLime);
  // At alpha 0 every weight is 0, so the full mask adds no red; only the lime brush box covering
  // the mask's 3 x 2 area appears.
  font.Blender()->Blend(2, 1, clRed, 0, MakeMask(3, 2, 255));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(target.PixelRGB(x, y), (inside ? TRGB{0, 255, 0} : Original(x, y))) << x << "," << y;
    }
  // Clear brush: alpha 0 and mask 0 leave the canvas as it was; half-mask
  // pixels mix toward the colour from the canvas pixel.
  for (std::uint8_t alpha : {0, 100}) {
    ClearBrush();
    const std::vector<TRGB> before = Snapshot();
    font.Blender()->Blend(2, 1, clRed, alpha, MakeMask(3, 2, 0));
    EXPECT_EQ(Snapshot(), before);
  }
  ClearBrush();
  const TRGB under = target.PixelRGB(6, 4);
  font.Blender()->Blend(6, 4, clRed, 100, MakeMask(1, 1, 128));
  // With a clear brush the pixel that gets mixed is the canvas pixel. Mask 128 at alpha 100 gives
  // weight floor(128 * 256 / 256) = 128.
  EXPECT_EQ(target.PixelRGB(6, 4), (TRGB{MixToward(under.r, 255, 128), MixToward(under.g, 0, 128),
                                        MixToward(under.b, 0, 128)}));
}

TEST_F(BlendTest, ClipsToTheCanvas) {
  struct Row {
    const char* name;
    int x, y;
  };
  // Offsets that push the 4 x 3 mask past each edge of the 8 x 6 canvas, or entirely off it, plus
  // one that fits.
  const Row rows[] = {{"top-left outside", -2, -1}, {"past bottom-right", 6, 4},
                      {"fully outside", -10, 20},   {"inside", 1, 1}};
  for (const Row& r : rows) {
    // A new Scene per row keeps the blue left by earlier rows out of this row's comparison.
    Scene fresh;  // untouched target for every row
    fresh.ClearBrush();
    fresh.font.Blender()->Blend(r.x, r.y, clBlue, 100, fresh.MakeMask(4, 3, 255));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        // Only canvas pixels are visited, so a negative r.x or r.y simply shrinks the overlap. A
        // full mask at alpha 100 gives pure blue there and nothing anywhere else.
        const bool inside = x >= r.x && x < r.x + 4 && y >= r.y && y < r.y + 3;
        ASSERT_EQ(fresh.target.PixelRGB(x, y), (inside ? TRGB{0, 0, 255} : fresh.Original(x, y)))
            << r.name << " at " << x << "," << y;
      }
  }
}

TEST_F(BlendTest, BlendExTakesColoursFromForeBmp) {
  TFxMask& mask = MakeMask(3, 2, 0);
  const std::uint8_t values[2][3] = {{0, 255, 128}, {254, 1, 200}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) mask.ScanLine(y)[x] = values[y][x];
  // ForeBmp supplies a separate colour for each mask pixel. It is sized to match the 3 x 2 mask,
  // as BlendEx requires.
  TBitmap& fore = font.Blender()->ForeBmp();
  fore.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      std::uint8_t* p = fore.ScanLine(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(200 + x), p[1] = static_cast<std::uint8_t>(7 * y), p[2] = 250;
    }
  // 250 is expected to behave like 100, since AlphaFactor clamps it.
  for (std::uint8_t alpha : {100, 70, 250}) {
    Scene fresh;
    fresh.ClearBrush();
    // Assign copies the ForeBmp into the fresh scene's blender, so the pixels set above are the
    // ones blended onto the fresh target.
    fresh.font.Blender()->Assign(font.Blender());
    fresh.font.Blender()->BlendEx(4, 3, alpha, mask);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const std::uint32_t w = MaskWeight(values[y][x], AlphaFactor(alpha));
        const TRGB bg = fresh.Original(4 + x, 3 + y), fg = fore.PixelRGB(x, y);
        const TRGB expected{MixToward(bg.r, fg.r, w), MixToward(bg.g, fg.g, w), MixToward(bg.b, fg.b, w)};
        // Weight 255 must give the foreground pixel exactly. MixToward alone would stop short: 0 +
        // floor(255 * 255 / 256) = 254.
        EXPECT_EQ(fresh.target.PixelRGB(4 + x, 3 + y), (w == 255 ? fg : expected)) << x << "," << y << " a" << int(alpha);
      }
  }
}

TEST_F(BlendTest, BlendExRefusesAMismatchedForeBmp) {
  TFxMask& mask = MakeMask(4, 3, 255);
  struct Row {
    const char* name;
    int w, h;
    TPixelFormat format;
  };
  // Each row breaks exactly one requirement: width, height or the 24-bit pixel format.
  const Row rows[] = {{"one pixel narrower", 3, 3, pf24bit}, {"one row shorter", 4, 2, pf24bit},
                      {"32-bit", 4, 3, pf32bit}, {"8-bit", 4, 3, pf8bit}};
  for (const Row& r : rows) {
    TBitmap& fore = font.Blender()->ForeBmp();
    // The format is set before the size so that the bitmap ends up at r.w x r.h in r.format.
    fore.SetPixelFormat(r.format);
    fore.SetSize(r.w, r.h);
    ClearBrush();
    try {
      font.Blender()->BlendEx(0, 0, 100, mask);
      ADD_FAILURE() << r.name << " accepted";
    } catch (const EInvalidForeBmp& e) {
      EXPECT_STREQ(e.what(), "Invalid foreground bitmap!");
    }
    // The refusal must happen before anything is drawn, so the canvas still equals the snapshot.
    EXPECT_EQ(Snapshot(), original) << r.name;
  }
}

TEST_F(BlendTest, WithoutOwnerCanvasNothingHappens) {
  TFxMask& mask = MakeMask(4, 3, 255);
  TFxFont orphan(nullptr);
  // A 1 x 1 ForeBmp against a 4 x 3 mask would make BlendEx throw if it got as far as checking.
  orphan.Blender()->ForeBmp().SetSize(1, 1);  // mismatched, but never checked
  EXPECT_NO_THROW(orphan.Blender()->Blend(0, 0, clRed, 100, mask));
  EXPECT_NO_THROW(orphan.Blender()->BlendEx(0, 0, 100, mask));
  TFxBlend ownerless(nullptr);
  EXPECT_NO_THROW(ownerless.Blend(0, 0, clRed, 100, mask));
  // The mask belongs to the scene's font, but neither ownerless blender draws anywhere, so the
  // target stays untouched.
  EXPECT_EQ(Snapshot(), original);
}

TEST_F(BlendTest, EmptyMaskDrawsNothing) {
  SolidBrush(clRed);
  TFxMask& mask = *font.Mask();
  // The empty-text mask is sized 0 x 0, and ForeBmp is also 0 x 0, so BlendEx has nothing to
  // refuse. Even with a solid red brush, no background box is filled.
  mask.DrawMaskEx(u"", TSize{0, 0}, TPoint{});
  font.Blender()->ForeBmp().SetSize(0, 0);
  font.Blender()->Blend(1, 1, clBlue, 100, mask);
  font.Blender()->BlendEx(1, 1, 100, mask);
  EXPECT_EQ(Snapshot(), original);
}

// Wide masks go through the blender in blocks of 16 pixels (blocks of 0
// skipped, blocks of 255 at alpha 100 copied, others mixed together) and the
// remaining pixels one by one. Rows of 0, of 255, of 255 then noise, of
// noise with runs of 0 and 255, and a ramp over every mask value, at widths
// around the block size, against the per-pixel weight and mix.
TEST(BlendWideMaskTest, EveryPixelMatchesItsWeightAndMix) {
  std::uint32_t seed = 12345;
  // A fixed linear congruential generator keeps every run identical. Its top 8 bits serve as the
  // random byte.
  const auto next = [&seed] { return static_cast<std::uint8_t>((seed = seed * 1664525 + 1013904223) >> 24); };
  // Widths below, at, and just past one 16-pixel block, and whole or partial multiples of it. For
  // example, 70 is four blocks plus six single pixels.
  for (int w : {15, 16, 17, 31, 47, 48, 70}) {
    const int h = 6;
    TBitmap target(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < 3 * w; ++i) target.ScanLine(y)[i] = next();
    TFxFont font(&target.Canvas());
    TFxMask& mask = *font.Mask();
    mask.DrawMaskEx(u"", TSize{w, h}, TPoint{});
    for (int x = 0; x < w; ++x) {
      mask.ScanLine(0)[x] = 0;
      mask.ScanLine(1)[x] = 255;
      // The first 16 columns are all 255, so at alpha 100 the first block can be copied whole; the
      // rest of the row is noise.
      mask.ScanLine(2)[x] = x < 16 ? 255 : next();
      // v is drawn on every column, even where it is not used, so every later draw from the
      // generator stays the same.
      const std::uint8_t v = next();
      // Runs of five columns cycle 0, 255 and noise, so runs cross block edges and blocks contain
      // mixed kinds.
      mask.ScanLine(3)[x] = (x / 5) % 3 == 0 ? 0 : (x / 5) % 3 == 1 ? 255 : v;
      mask.ScanLine(4)[x] = static_cast<std::uint8_t>(x * 37 + 11);
      mask.ScanLine(5)[x] = static_cast<std::uint8_t>(255 - x * 37);
    }
    TBitmap& fore = font.Blender()->ForeBmp();
    fore.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < 3 * w; ++i) fore.ScanLine(y)[i] = next();
    TBitmap background(w, h, pf24bit);
    // background keeps the untouched target so that each pass starts from the same pixels and has
    // a reference to compare against.
    background.Assign(&target);
    const TColor colour = RGBToColor(250, 3, 128);
    for (bool ex : {false, true})
      for (std::uint8_t alpha : {0, 1, 50, 70, 80, 99, 100}) {
        target.Assign(&background);
        // A clear brush makes the mixing start from the canvas pixel, which equals background
        // here.
        target.Canvas().Brush = TBrush{clBlack, bsClear};
        if (ex)
          font.Blender()->BlendEx(0, 0, alpha, mask);
        else
          font.Blender()->Blend(0, 0, colour, alpha, mask);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const std::uint32_t wt = MaskWeight(mask.ScanLine(y)[x], AlphaFactor(alpha));
            const std::uint8_t* c = background.ScanLine(y) + 3 * x;
            const std::uint8_t* k = fore.ScanLine(y) + 3 * x;
            // The bytes of colour in pixel order: blue 128, green 3, red 250.
            const std::uint8_t solid[3] = {128, 3, 250};
            if (!ex) k = solid;
            const std::uint8_t* got = target.ScanLine(y) + 3 * x;
            for (int ch = 0; ch < 3; ++ch) {
              // Weight 255 copies the colour exactly; any other weight goes through MixToward.
              const std::uint8_t expected = wt == 255 ? k[ch] : MixToward(c[ch], k[ch], wt);
              ASSERT_EQ(got[ch], expected) << (ex ? "BlendEx" : "Blend") << " width " << w << " alpha " << int(alpha)
                                           << " at " << x << "," << y << " channel " << ch;
            }
          }
      }
  }
}

TEST(BlendAssignTest, CopiesForeBmpOnly) {
  TFxBlend a(nullptr), b(nullptr);
  a.ForeBmp().SetSize(2, 1);
  // Byte 4 of a 2 x 1 24-bit row is the green byte of the second pixel.
  a.ForeBmp().ScanLine(0)[4] = 77;
  b.Assign(&a);
  ASSERT_EQ(b.ForeBmp().Width(), 2);
  EXPECT_EQ(b.ForeBmp().ScanLine(0)[4], 77);
  // Changing the source afterwards leaves the copy unchanged, so Assign copies the pixels rather
  // than sharing them.
  a.ForeBmp().ScanLine(0)[4] = 1;
  EXPECT_EQ(b.ForeBmp().ScanLine(0)[4], 77);
  TFxMask mask(nullptr);
  // Only another blender can be assigned; a TFxMask source throws EConvertError.
  EXPECT_THROW(b.Assign(&mask), EConvertError);
}

TEST(StretchDrawGraphicTest, IconShowsBackColourWhereTransparent) {
  // 2 x 2 icon: opaque blue top-left, the rest transparent.
  TIcon icon(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      std::uint8_t* p = icon.Pixel(x, y);
      // Bytes are blue, green, red, alpha. Every pixel is blue, but only the top-left one has
      // non-zero alpha.
      p[0] = 255, p[1] = 0, p[2] = 0, p[3] = (x == 0 && y == 0) ? 255 : 0;
    }
  TBitmap target(4, 4, pf24bit);
  // The 2 x 2 icon is stretched to 4 x 4, so each icon pixel covers a 2 x 2 block. Transparent
  // blocks must show the back colour, red.
  StretchDrawGraphic(target.Canvas(), Rect(0, 0, 4, 4), icon, clRed);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target.PixelRGB(x, y), ((x < 2 && y < 2) ? TRGB{0, 0, 255} : TRGB{255, 0, 0})) << x << "," << y;

  // A bitmap is stretched itself; the back colour plays no part.
  TBitmap picture(2, 1, pf24bit);
  picture.ScanLine(0)[1] = 255;  // left pixel green, right black
  TBitmap wide(4, 2, pf24bit);
  // Stretching 2 x 1 to 4 x 2 doubles each pixel in both directions.
  StretchDrawGraphic(wide.Canvas(), Rect(0, 0, 4, 2), picture, clRed);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(wide.PixelRGB(x, y), (x < 2 ? TRGB{0, 255, 0} : TRGB{0, 0, 0})) << x << "," << y;
}

}  // namespace
