// The effect text engine: extents and offsets with the shadow, the order of
// composition (checked pixel by pixel against a small reference), the
// shadow's opacity, gradient ramps, noise ranges, texture placement, the
// fill fall-backs and the rotated font bracket.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "marked_picture.h"
#include "blend.h"
#include "platform/canvas.h"
#include "fx_font.h"
#include "platform/graphic.h"
#include "platform/random.h"

namespace {

// The one-character text that most tests draw, matching the GB2312 character set chosen below.
constexpr char16_t kGuo[] = u"\u56FD";

TLogFont TestLogFont(int height = 40) {
  TLogFont lf;
  lf.FaceName = "MS Sans Serif";
  // The height is passed negated.
  lf.Height = -height;
  lf.CharSet = GB2312_CHARSET;
  return lf;
}

// A white target with a black GB2312 font and an engine drawing on it.
struct Scene {
  // A 24-bit white target; the brush is switched to clear after the fill, so text drawing adds no
  // background box.
  explicit Scene(int w = 160, int h = 160, int fontHeight = 40) : target(w, h, pf24bit), engine(&target.Canvas()) {
    TCanvas& c = target.Canvas();
    c.Font.SetLogFont(TestLogFont(fontHeight));
    c.Font.SetColor(clBlack);
    c.Brush = TBrush{clWhite, bsSolid};
    c.FillRect(Rect(0, 0, w, h));
    c.Brush.Style = bsClear;
    // Every scene draws at aqLow; the step-order test builds its reference mask at the same
    // quality.
    engine.SetQuality(aqLow);
  }
  TFxEffect& fx() { return *engine.Effect(); }
  TFxShadow& shadow() { return *engine.Effect()->Shadow(); }
  // One pixel of the target as RGB, for comparison with the reference values.
  TRGB At(int x, int y) const { return target.PixelRGB(x, y); }
  // A mask of w x h made directly (for the fills).
  void MaskSize(int w, int h) { engine.Mask()->DrawMaskEx(u"", TSize{w, h}, TPoint{}); }

  // Declared before engine because the engine's constructor takes the target's canvas, and members
  // are built in declaration order.
  TBitmap target;
  TFxFontEx engine;
};

// The blender's rule for one channel: weight 0 keeps, 255 replaces, anything
// else mixes toward the colour.
std::uint8_t Mix(std::uint8_t c, std::uint8_t k, std::uint32_t w) {
  // MixToward is used only for weights strictly between 0 and 255.
  return w == 0 ? c : w == 255 ? k : MixToward(c, k, w);
}

std::uint8_t MaskAt(const TFxMask& m, int x, int y) {
  // Positions outside the mask count as uncovered, so reference loops can sample the whole target
  // through shifted mask coordinates.
  if (x < 0 || y < 0 || x >= m.Width() || y >= m.Height()) return 0;
  return m.ScanLine(y)[x];
}

// --- extents and offsets ---------------------------------------------------

struct OffsetRow {
  const char* name;
  bool enabled;
  int ox, oy;
  // Where the text and the shadow are laid relative to the point passed to TextOut.
  TPoint text, shadow;
  int dx, dy;  // extent beyond the mask
};

// A negative offset pushes the text the other way and a positive one pushes the shadow: (-3, 5)
// lays the text at (3, 0) and the shadow at (0, 5), and the extent grows by 3 and 5; an offset of
// -128 lays the text 128 pixels in.
const OffsetRow kOffsetRows[] = {
    {"Disabled", false, -3, 5, {0, 0}, {0, 0}, 0, 0},
    {"LeftDown", true, -3, 5, {3, 0}, {0, 5}, 3, 5},
    {"Zero", true, 0, 0, {0, 0}, {0, 0}, 0, 0},
    {"MainLabel", true, 8, 1, {0, 0}, {8, 1}, 8, 1},
    {"StoredExtremes", true, 127, -128, {0, 128}, {127, 0}, 127, 128},
    {"StoredMinimumX", true, -128, 127, {128, 0}, {0, 127}, 128, 127},
};

class OffsetTest : public ::testing::TestWithParam<OffsetRow> {};

// Whole-picture reference: white, then the shadow (its mask is the text's
// mask, no blur) at its point in the shadow colour at Alpha x ShadowAlpha /
// 100, then the text at its point in black at Alpha.
TEST_P(OffsetTest, PointsExtentAndEveryPixelMatchReference) {
  const OffsetRow& row = GetParam();
  Scene s(220, 220);
  s.shadow().SetEnabled(row.enabled);
  s.shadow().SetOffsetX(static_cast<TOffset>(row.ox));
  s.shadow().SetOffsetY(static_cast<TOffset>(row.oy));
  s.shadow().SetBlur(0);
  s.shadow().SetAlpha(70);
  // Effect alpha 50 with shadow alpha 70 gives the shadow 50 x 70 / 100 = 35, the factor used for
  // fs.
  s.fx().SetAlpha(50);

  EXPECT_EQ(s.engine.GetTextPoint(), row.text);
  EXPECT_EQ(s.engine.GetShadowPoint(), row.shadow);
  // The extent of the mask alone; the engine's extent adds dx and dy to it.
  const TSize mask = s.engine.Mask()->TextExtent(kGuo);
  EXPECT_EQ(s.engine.TextExtent(kGuo), (TSize{mask.cx + row.dx, mask.cy + row.dy}));
  EXPECT_EQ(s.engine.TextWidth(kGuo), mask.cx + row.dx);
  EXPECT_EQ(s.engine.TextHeight(kGuo), mask.cy + row.dy);

  // A non-zero origin checks that the text and shadow points are added to the drawing position.
  const int X = 4, Y = 6;
  s.engine.TextOut(X, Y, kGuo);
  const TFxMask& m = *s.engine.Mask();
  // The mask keeps the text's own size; only the engine's extent includes the shadow margins.
  ASSERT_EQ((TSize{m.Width(), m.Height()}), mask);
  const TRGB shadowColour = ColorToRGB(0x444444);
  const std::uint32_t fs = AlphaFactor(35), ft = AlphaFactor(50);
  int inked = 0;
  for (int y = 0; y < s.target.Height(); ++y)
    for (int x = 0; x < s.target.Width(); ++x) {
      // The reference starts white, mixes in the shadow, then the text, so the text lies over the
      // shadow wherever they overlap.
      std::uint8_t v = 255;
      if (row.enabled) {
        const std::uint8_t ms = MaskAt(m, x - X - row.shadow.X, y - Y - row.shadow.Y);
        v = Mix(v, shadowColour.r, MaskWeight(ms, fs));
      }
      const std::uint8_t mt = MaskAt(m, x - X - row.text.X, y - Y - row.text.Y);
      v = Mix(v, 0, MaskWeight(mt, ft));
      // Counts changed pixels, so the check cannot pass on an untouched target.
      if (v != 255) ++inked;
      const TRGB got = s.At(x, y);
      ASSERT_EQ(got, (TRGB{v, v, v})) << "pixel " << x << "," << y;
    }
  EXPECT_GT(inked, 50);
}

INSTANTIATE_TEST_SUITE_P(Shadow, OffsetTest, ::testing::ValuesIn(kOffsetRows),
                         [](const auto& info) { return std::string(info.param.name); });

// With no canvas the text measures nothing, but an enabled shadow still adds its margins of 3 and
// 5; the angle changes neither.
TEST(ExtentTest, NoCanvasGivesOnlyTheShadowMargins) {
  TFxFontEx engine(nullptr);
  EXPECT_EQ(engine.TextExtent(kGuo), (TSize{0, 0}));
  engine.Effect()->Shadow()->SetEnabled(true);
  engine.Effect()->Shadow()->SetOffsetX(-3);
  engine.Effect()->Shadow()->SetOffsetY(5);
  engine.Effect()->SetAngle(90);
  EXPECT_EQ(engine.TextExtent(kGuo), (TSize{3, 5}));
  engine.TextOut(0, 0, kGuo);  // no canvas: nothing happens
  // No mask was drawn.
  EXPECT_EQ(engine.Mask()->Width(), 0);
}

// Empty text leaves the mask empty and every target pixel white, even with the shadow on.
TEST(ExtentTest, EmptyTextDrawsNothing) {
  Scene s(20, 20);
  s.shadow().SetEnabled(true);
  s.engine.TextOut(0, 0, u"");
  EXPECT_EQ(s.engine.Mask()->Width(), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(s.At(x, y), (TRGB{255, 255, 255}));
}

// A text that measures no width draws nothing, whatever the effect does to
// its mask: the mask keeps the text's rows, so Spray finds rows to walk.
TEST(ExtentTest, ZeroWideTextDrawsNothingWithEveryFilter) {
  const std::u16string texts[] = {u"\u200B", u"\U0010FFFD\U0010FFFD"};  // zero-width space, glyphs no font has
  for (const std::u16string& text : texts) {
    Scene s(40, 60);
    s.fx().SetSpray(20);
    s.fx().SetOutline(true);
    s.fx().SetHorzMirror(true);
    s.fx().SetVertMirror(true);
    s.fx().SetBlur(50);
    s.fx().SetNoise(30);
    s.shadow().SetEnabled(true);
    // The measured width is zero but the height is not; both texts take the same path.
    const TSize extent = s.engine.Mask()->TextExtent(text);
    ASSERT_EQ(extent.cx, 0);
    ASSERT_GT(extent.cy, 0);
    EXPECT_NO_THROW(s.engine.TextOut(0, 0, text));
    EXPECT_EQ(s.engine.Mask()->Width(), 0);
    // The mask keeps the text's height after all filters have run.
    EXPECT_EQ(s.engine.Mask()->Height(), extent.cy);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(s.At(x, y), (TRGB{255, 255, 255})) << x << "," << y;
  }
}

// --- shadow opacity --------------------------------------------------------

struct AlphaRow {
  const char* name;
  int effect, shadow, expected;
};
// Worked rows: 33 x 33 = 1089, truncated to 10; 200 x 60 = 12000, 120, capped at 100; 255 x 255 /
// 100 = 650, also capped.
const AlphaRow kAlphaRows[] = {
    {"Half", 50, 70, 35},          {"Opaque", 100, 70, 70},      {"Zero", 0, 70, 0},
    {"RawOverflow", 255, 255, 100}, {"ProductAbove100", 200, 60, 100}, {"Truncates", 33, 33, 10},
};
class ShadowAlphaTest : public ::testing::TestWithParam<AlphaRow> {};

TEST_P(ShadowAlphaTest, ProductDiv100CappedAt100) {
  const AlphaRow& r = GetParam();
  EXPECT_EQ(ShadowAlpha(r.effect, r.shadow), r.expected);
}

// The shadow alone (white text on white) at probe pixels right of the text.
TEST_P(ShadowAlphaTest, ShadowPixelsUseTheProduct) {
  const AlphaRow& r = GetParam();
  Scene s(120, 80);
  // White text on white leaves only the shadow visible.
  s.target.Canvas().Font.SetColor(clWhite);
  s.shadow().SetEnabled(true);
  s.shadow().SetBlur(0);
  // An offset of 60, more than the mask width, keeps the shadow clear of the text, so every probe
  // reads shadow alone.
  s.shadow().SetOffsetX(60);
  s.shadow().SetOffsetY(0);
  s.shadow().SetAlpha(static_cast<TAlpha>(r.shadow));
  s.shadow().SetColor(clBlack);
  s.fx().SetAlpha(static_cast<TAlpha>(r.effect));
  s.engine.TextOut(0, 0, kGuo);
  const TFxMask& m = *s.engine.Mask();
  ASSERT_LT(m.Width(), 60);
  int probes = 0;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) {
      const std::uint8_t v = Mix(255, 0, MaskWeight(m.ScanLine(y)[x], AlphaFactor(r.expected)));
      // Only the green channel is checked; a black shadow on white mixes all three channels alike.
      ASSERT_EQ(s.At(60 + x, y).g, v) << x << "," << y;
      // Counts fully covered mask pixels, so the check includes pixels drawn at full strength.
      probes += m.ScanLine(y)[x] == 255;
    }
  EXPECT_GT(probes, 0);
}

INSTANTIATE_TEST_SUITE_P(Alpha, ShadowAlphaTest, ::testing::ValuesIn(kAlphaRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShadowTest, SolidBrushFillsOnlyTheShadowRectangleAndIsGivenBack) {
  Scene s(120, 80);
  TCanvas& c = s.target.Canvas();
  c.Brush = TBrush{clBlue, bsSolid};
  c.FillRect(Rect(0, 0, 120, 80));
  c.Brush.Color = clRed;
  s.shadow().SetEnabled(true);
  s.shadow().SetOffsetX(8);
  s.shadow().SetOffsetY(1);
  s.shadow().SetBlur(0);
  s.engine.TextOut(0, 0, kGuo);
  // TextOut gives the caller's brush back unchanged.
  EXPECT_EQ(c.Brush, (TBrush{clRed, bsSolid}));
  const int w = s.engine.Mask()->Width(), h = s.engine.Mask()->Height();
  // Left of the shadow rectangle the text was laid with a clear brush over
  // blue; inside it, away from the glyph, the brush colour shows.
  EXPECT_EQ(s.At(0, h - 1), (TRGB{0, 0, 255}));
  // The shadow's rectangle spans x 8 to w + 7 and y 1 to h, so this corner pixel shows the red
  // brush; one pixel further right is outside it and stays blue.
  EXPECT_EQ(s.At(w + 7, h), (TRGB{255, 0, 0}));
  EXPECT_EQ(s.At(w + 8, h), (TRGB{0, 0, 255}));
}

// --- gradient ----------------------------------------------------------------

struct GradientRow {
  const char* name;
  TGradualStyle style;
  int w, h;
  TColor start, end;
  std::vector<TRGB> ramp;  // along the style's axis
};

// A grey of equal channels.
TRGB Grey(int v) { return TRGB{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)}; }
std::vector<TRGB> Greys(std::initializer_list<int> v) {
  std::vector<TRGB> out;
  for (int g : v) out.push_back(Grey(g));
  return out;
}

// Straight ramps step by 255 x i / length, truncated: left-to-right gives 255 - 25 = 230 and 255 -
// 127 = 128, reversed styles give 0, 25, 51; centre styles run in (w + 1) / 2 steps from each
// edge, so width 5 gives 0, 85, 170 and width 4 gives 0, 127.
const GradientRow kGradientRows[] = {
    {"LeftToRight10", gsLeftToRight, 10, 3, clWhite, clBlack, Greys({255, 230, 204, 179, 153, 128, 102, 77, 51, 26})},
    {"RightToLeft10", gsRightToLeft, 10, 3, clWhite, clBlack, Greys({0, 25, 51, 76, 102, 127, 153, 178, 204, 229})},
    {"TopToBottom10", gsTopToBottom, 3, 10, clWhite, clBlack, Greys({255, 230, 204, 179, 153, 128, 102, 77, 51, 26})},
    {"BottomToTop10", gsBottomToTop, 3, 10, clWhite, clBlack, Greys({0, 25, 51, 76, 102, 127, 153, 178, 204, 229})},
    {"CenterToLR5", gsCenterToLR, 5, 2, clWhite, clBlack, Greys({0, 85, 170, 85, 0})},
    {"CenterToLR4", gsCenterToLR, 4, 2, clWhite, clBlack, Greys({0, 127, 127, 0})},
    {"CenterToLR1", gsCenterToLR, 1, 2, clWhite, clBlack, Greys({0})},
    {"CenterToTB5", gsCenterToTB, 2, 5, clWhite, clBlack, Greys({0, 85, 170, 85, 0})},
    {"RedToBlueChannels", gsLeftToRight, 2, 1, clRed, clBlue, {TRGB{255, 0, 0}, TRGB{128, 0, 127}}},
};

class GradientTest : public ::testing::TestWithParam<GradientRow> {};

TEST_P(GradientTest, RampAlongTheAxisSameAcross) {
  const GradientRow& r = GetParam();
  // The foreground bitmap takes the mask's size, not the target's, so a 4 x 4 target is enough.
  Scene s(4, 4);
  s.MaskSize(r.w, r.h);
  TFxGradual& g = *s.fx().Gradual();
  g.SetEnabled(true);
  g.SetStyle(r.style);
  g.SetStartColor(r.start);
  g.SetEndColor(r.end);
  s.engine.FillGradual();
  const TBitmap& fore = s.engine.Blender()->ForeBmp();
  ASSERT_EQ(fore.Width(), r.w);
  ASSERT_EQ(fore.Height(), r.h);
  // Horizontal styles vary along x and vertical ones along y; the ramp index picks that
  // coordinate.
  const bool horizontal = r.style == gsLeftToRight || r.style == gsRightToLeft || r.style == gsCenterToLR;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) ASSERT_EQ(fore.PixelRGB(x, y), r.ramp[horizontal ? x : y]) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Styles, GradientTest, ::testing::ValuesIn(kGradientRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A disabled gradual leaves the foreground bitmap empty, and so does an engine without a canvas,
// even when the gradual is enabled.
TEST(GradientTest, DisabledOrNoCanvasLeavesForeBmp) {
  Scene s(4, 4);
  s.MaskSize(5, 5);
  s.engine.FillGradual();
  EXPECT_EQ(s.engine.Blender()->ForeBmp().Width(), 0);
  TFxFontEx loose(nullptr);
  loose.Effect()->Gradual()->SetEnabled(true);
  loose.FillGradual();
  EXPECT_EQ(loose.Blender()->ForeBmp().Width(), 0);
}

// --- noise ---------------------------------------------------------------------

struct NoiseRow {
  const char* name;
  int amount, colour, lo, hi;
};
// Noise around colour c covers c - a / 2 to c + (a - 1) / 2, clamped to 0..255: amount 10 gives
// 123..132, amount 2 gives 127..128, amount 1 none.
const NoiseRow kNoiseRows[] = {
    {"One", 1, 128, 128, 128},      {"Two", 2, 128, 127, 128},       {"Ten", 10, 128, 123, 132},
    {"Max", 255, 128, 1, 255},      {"MaxClampLow", 255, 0, 0, 127}, {"MaxClampHigh", 255, 255, 128, 255},
};
class NoiseTest : public ::testing::TestWithParam<NoiseRow> {};

// Every byte of each 24-bit row is scanned, all three channels alike.
void ExpectRange(const TBitmap& b, int lo, int hi) {
  int mn = 255, mx = 0;
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint8_t* row = b.ScanLine(y);
    for (int i = 0; i < b.Width() * 3; ++i) mn = std::min<int>(mn, row[i]), mx = std::max<int>(mx, row[i]);
  }
  EXPECT_EQ(mn, lo);
  EXPECT_EQ(mx, hi);
}

TEST_P(NoiseTest, FillNoiseCoversExactlyTheRange) {
  const NoiseRow& r = GetParam();
  // A fixed seed makes the drawn values reproducible, so over 64 x 64 pixels the exact ends of the
  // range are reached.
  RandomSeed(7);
  Scene s(4, 4);
  s.target.Canvas().Font.SetColor(RGBToColor(r.colour, r.colour, r.colour));
  // FillNoise starts from the font colour set above.
  s.fx().SetNoise(static_cast<std::uint8_t>(r.amount));
  s.MaskSize(64, 64);
  s.engine.FillNoise();
  ExpectRange(s.engine.Blender()->ForeBmp(), r.lo, r.hi);
}

TEST_P(NoiseTest, AddNoiseCoversExactlyTheRange) {
  const NoiseRow& r = GetParam();
  RandomSeed(11);
  Scene s(4, 4);
  TBitmap& fore = s.engine.Blender()->ForeBmp();
  fore.SetSize(64, 64);
  // AddNoise works on a foreground bitmap that already holds the colour and must give the same
  // ranges as FillNoise.
  fore.Canvas().Brush = TBrush{RGBToColor(r.colour, r.colour, r.colour), bsSolid};
  fore.Canvas().FillRect(Rect(0, 0, 64, 64));
  s.engine.AddNoise(static_cast<std::uint8_t>(r.amount));
  ExpectRange(fore, r.lo, r.hi);
}

INSTANTIATE_TEST_SUITE_P(Amounts, NoiseTest, ::testing::ValuesIn(kNoiseRows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- texture -------------------------------------------------------------------

constexpr TRGB kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

struct TextureRow {
  const char* name;
  TTextureMode mode;
  int pw, ph, mw, mh;
  TPoint at;  // where the picture's top-left pixel lands (-1000: not visible)
  TRGB corner;  // the mask's bottom-right pixel
};
// Centring 10 x 6 on 20 x 20 gives (5, 7); 30 x 30 starts at (-5, -5), so its corner marker is
// outside; the corner is green where the picture covers it and black where it does not.
const TextureRow kTextureRows[] = {
    {"CenterLarger", tmCenter, 30, 30, 20, 20, {-1000, 0}, kGreen},
    {"CenterSmaller", tmCenter, 10, 6, 20, 20, {5, 7}, kBlack},
    {"NormalSmaller", tmNormal, 10, 6, 20, 20, {0, 0}, kBlack},
    {"StretchedSmall", tmStretched, 2, 2, 20, 20, {0, 0}, kGreen},
};
class TextureTest : public ::testing::TestWithParam<TextureRow> {};

TEST_P(TextureTest, PictureLandsWhereTheModeSays) {
  const TextureRow& r = GetParam();
  Scene s(4, 4);
  s.MaskSize(r.mw, r.mh);
  TFxTexture& t = *s.fx().Texture();
  t.SetEnabled(true);
  t.SetMode(r.mode);
  t.Picture()->SetGraphic(MarkedPicture(r.pw, r.ph));
  s.engine.FillTexture();
  const TBitmap& fore = s.engine.Blender()->ForeBmp();
  // The foreground bitmap takes the mask's width.
  ASSERT_EQ(fore.Width(), r.mw);
  if (r.at.X == -1000) {
    EXPECT_TRUE(Markers(fore).empty());
  } else {
    ASSERT_FALSE(Markers(fore).empty());
    EXPECT_EQ(Markers(fore).front(), r.at);
  }
  EXPECT_EQ(fore.PixelRGB(r.mw - 1, r.mh - 1), r.corner);
}

INSTANTIATE_TEST_SUITE_P(Modes, TextureTest, ::testing::ValuesIn(kTextureRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The 30 x 30 picture centred on 20 x 20 starts at (-5, -5): its pixel (5, 5)
// lands on (0, 0); a 25-wide one starts at x = -2.
TEST(TextureTest, CentreOffsetsAreNegativeForLargerPictures) {
  // (20 - 30) / 2 = -5; (20 - 25) / 2 = -2.5, truncated toward zero to -2.
  for (const auto& [pw, expectX] : {std::pair{30, -5}, std::pair{25, -2}}) {
    Scene s(4, 4);
    s.MaskSize(20, 20);
    // Both pictures are 30 high, so the row that lands on y = 0 is row 5.
    auto pic = MarkedPicture(pw, 30);
    // Mark the picture pixel that should land on the mask's (0, 0).
    std::uint8_t* p = pic->ScanLine(5) + 3 * (-expectX);
    // Bytes are stored blue first, so 255, 0, 0 reads back as TRGB{0, 0, 255}.
    p[0] = 255, p[1] = 0, p[2] = 0;  // blue
    TFxTexture& t = *s.fx().Texture();
    t.SetEnabled(true);
    t.SetMode(tmCenter);
    t.Picture()->SetGraphic(std::move(pic));
    s.engine.FillTexture();
    EXPECT_EQ(s.engine.Blender()->ForeBmp().PixelRGB(0, 0), (TRGB{0, 0, 255})) << pw;
  }
}

TEST(TextureTest, TiledGivesThreeByThreeOverTwentyFiveByTwenty) {
  TBitmap canvas(40, 40, pf24bit);
  auto pic = MarkedPicture(10, 10);
  // 10 x 10 tiles from the origin; markers are expected at x and y of 0, 10 and 20.
  TFxFontEx::DrawTiled(canvas.Canvas(), Rect(0, 0, 25, 20), pic.get());
  std::vector<TPoint> expected;
  for (int y : {0, 10, 20})
    for (int x : {0, 10, 20}) expected.push_back(TPoint{x, y});
  EXPECT_EQ(Markers(canvas), expected);
  // Nothing beyond the third column and row.
  EXPECT_EQ(canvas.PixelRGB(30, 5), kBlack);
  EXPECT_EQ(canvas.PixelRGB(5, 30), kBlack);
}

TEST(TextureTest, TiledFromNegativeOriginAndHugeRectanglesStayInside) {
  TBitmap canvas(25, 20, pf24bit);
  auto pic = MarkedPicture(10, 10);
  // From (-15, -25) tiles begin at -15, -5, 5 and 15 across and -25 to 15 down, so markers appear
  // only at 5 and 15 on each axis.
  TFxFontEx::DrawTiled(canvas.Canvas(), Rect(-15, -25, 25, 20), pic.get());
  EXPECT_EQ(Markers(canvas), (std::vector<TPoint>{{5, 5}, {15, 5}, {5, 15}, {15, 15}}));
  // From INT32_MIN the tiles reaching a 3 x 3 target start at -8 and 2
  // (INT32_MIN = -214748365 x 10 + 2): one marker at (2, 2), lime elsewhere.
  TBitmap small(3, 3, pf24bit);
  TFxFontEx::DrawTiled(small.Canvas(), Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), pic.get());
  EXPECT_EQ(Markers(small), (std::vector<TPoint>{{2, 2}}));
  // The pixels away from that single marker are lime.
  EXPECT_EQ(small.PixelRGB(0, 0), (TRGB{0, 255, 0}));
  EXPECT_EQ(small.PixelRGB(2, 0), (TRGB{0, 255, 0}));
  // No picture and an empty one draw nothing.
  TBitmap blue(3, 3, pf24bit);
  blue.Canvas().Brush = TBrush{clBlue, bsSolid};
  blue.Canvas().FillRect(Rect(0, 0, 3, 3));
  // A null graphic and an empty icon both leave the blue target as it was.
  TFxFontEx::DrawTiled(blue.Canvas(), Rect(0, 0, 3, 3), nullptr);
  TIcon empty;
  TFxFontEx::DrawTiled(blue.Canvas(), Rect(0, 0, 3, 3), &empty);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(blue.PixelRGB(x, y), (TRGB{0, 0, 255})) << x << "," << y;
}

TEST(TextureTest, StretchedIconShowsTheTextColourWhereTransparent) {
  Scene s(4, 4);
  s.target.Canvas().Font.SetColor(clBlue);
  s.MaskSize(8, 8);
  auto icon = std::make_unique<TIcon>(2, 2);
  std::uint8_t* opaque = icon->Pixel(0, 0);
  opaque[0] = 0, opaque[1] = 0, opaque[2] = 255, opaque[3] = 255;  // red, opaque; the rest transparent
  TFxTexture& t = *s.fx().Texture();
  t.SetEnabled(true);
  t.SetMode(tmStretched);
  t.Picture()->SetGraphic(std::move(icon));
  s.engine.FillTexture();
  const TBitmap& fore = s.engine.Blender()->ForeBmp();
  // Stretching 2 x 2 to 8 x 8 gives each source pixel a 4 x 4 block: (1, 1) comes from the opaque
  // red pixel, (6, 6) from a transparent one and shows the blue text colour.
  EXPECT_EQ(fore.PixelRGB(1, 1), kRed);
  EXPECT_EQ(fore.PixelRGB(6, 6), (TRGB{0, 0, 255}));
}

// --- which fill ------------------------------------------------------------------

struct FillRow {
  const char* name;
  bool gradient;
  int noise;
};
const FillRow kFillRows[] = {{"Gradient", true, 0}, {"GradientNoise", true, 40}, {"Noise", false, 40}, {"Plain", false, 0}};
class FillChoiceTest : public ::testing::TestWithParam<FillRow> {};

// A texture switched on with an empty picture draws exactly as no texture.
TEST_P(FillChoiceTest, EmptyTextureFallsBack) {
  const FillRow& r = GetParam();
  auto render = [&](bool texture) {
    // Reseeding before each render gives both renders the same noise, so any difference can come
    // only from the texture.
    RandomSeed(3);
    Scene s(60, 60);
    s.target.Canvas().Font.SetColor(RGBToColor(90, 40, 200));
    s.fx().Gradual()->SetEnabled(r.gradient);
    s.fx().SetNoise(static_cast<std::uint8_t>(r.noise));
    s.fx().Texture()->SetEnabled(texture);
    // A bitmap with no size serves as the empty picture.
    s.fx().Texture()->Picture()->SetGraphic(std::make_unique<TBitmap>(pf24bit));
    s.engine.TextOut(2, 2, kGuo);
    std::vector<TRGB> px;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) px.push_back(s.At(x, y));
    return px;
  };
  const auto with = render(true), without = render(false);
  EXPECT_EQ(with, without);
  // At least one pixel differs from white, so equality is not two blank images.
  EXPECT_NE(std::count(without.begin(), without.end(), TRGB{255, 255, 255}), static_cast<long>(without.size()));
}

INSTANTIATE_TEST_SUITE_P(Fills, FillChoiceTest, ::testing::ValuesIn(kFillRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Without gradient, noise, texture or shadow, fully covered pixels take exactly the font colour;
// text drawn at (0, 0) makes mask and target coordinates match.
TEST(FillChoiceTest, PlainFullCoverageIsTheTextColour) {
  Scene s(60, 60, 40);
  s.target.Canvas().Font.SetColor(RGBToColor(90, 40, 200));
  s.engine.TextOut(0, 0, kGuo);
  const TFxMask& m = *s.engine.Mask();
  int full = 0;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x)
      if (m.ScanLine(y)[x] == 255) {
        ASSERT_EQ(s.At(x, y), (TRGB{90, 40, 200}));
        ++full;
      }
  EXPECT_GT(full, 0);
}

// --- rotation ------------------------------------------------------------------

struct AngleRow {
  const char* name;
  int angle;
};
const AngleRow kAngleRows[] = {{"Deg30", 30}, {"Deg90", 90}, {"Minus90", -90}, {"Full", 360}, {"MinusFull", -360}};
class RotationTest : public ::testing::TestWithParam<AngleRow> {};

// The extent is the plain engine's extent for a font of escapement Angle x 10
// plus the shadow margins, and the canvas font is the same afterwards.
TEST_P(RotationTest, MeasuresWithEscapementAndGivesTheFontBack) {
  const AngleRow& r = GetParam();
  Scene s(200, 200);
  TCanvas& c = s.target.Canvas();
  TLogFont lf = c.Font.LogFont();
  lf.Escapement = 450;  // an escapement of its own is replaced, then restored
  lf.Weight = FW_BOLD;
  c.Font.SetLogFont(lf);
  c.Font.SetColor(clRed);
  const TFont before = c.Font;

  TFxFont plain(&c);
  plain.SetQuality(aqLow);
  TLogFont rotated = lf;
  // The escapement is in tenths of a degree: 30 becomes 300.
  rotated.Escapement = r.angle * 10;
  c.Font.SetLogFont(rotated);
  const TSize expected = plain.TextExtent(kGuo);
  c.Font.Assign(&before);

  s.fx().SetAngle(static_cast<TAngle>(r.angle));
  s.shadow().SetEnabled(true);
  s.shadow().SetOffsetX(-3);
  s.shadow().SetOffsetY(5);
  // The engine's extent is the rotated extent plus the shadow margins of 3 and 5.
  EXPECT_EQ(s.engine.TextExtent(kGuo), (TSize{expected.cx + 3, expected.cy + 5}));
  EXPECT_TRUE(c.Font == before);
  s.engine.TextOut(0, 0, kGuo);
  EXPECT_TRUE(c.Font == before);
  // The mask has the rotated size without the margins.
  EXPECT_EQ((TSize{s.engine.Mask()->Width(), s.engine.Mask()->Height()}), expected);
}

INSTANTIATE_TEST_SUITE_P(Angles, RotationTest, ::testing::ValuesIn(kAngleRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A zero-width text turned by 90 degrees has an empty mask, and spraying a
// mask without rows fails: the font is given back on that path too.
TEST(RotationTest, FontGivenBackWhenAStepFails) {
  Scene s(50, 50);
  TCanvas& c = s.target.Canvas();
  const TFont before = c.Font;
  s.fx().SetAngle(90);
  s.fx().SetSpray(10);
  s.shadow().SetEnabled(true);
  // Spray on the empty mask raises EInvalidLine; the font must be restored on this failing path as
  // well.
  EXPECT_THROW(s.engine.TextOut(0, 0, u"\u200B"), EInvalidLine);
  EXPECT_TRUE(c.Font == before);
  // The escapement of the Scene font is back at 0, not the 90-degree value used while drawing.
  EXPECT_EQ(c.Font.LogFont().Escapement, 0);
}

// --- the whole step order ----------------------------------------------------------

// Mirrors and outline act on the mask before the shadow copy is taken; the
// effect blur acts after it. Reference: the same filters applied to a mask
// of our own.
TEST(StepOrderTest, ShadowFollowsMirrorsButNotTheTextBlur) {
  Scene s(150, 150);
  s.fx().SetHorzMirror(true);
  s.fx().SetVertMirror(true);
  s.fx().SetOutline(true);
  s.fx().SetBlur(60);
  s.shadow().SetEnabled(true);
  s.shadow().SetBlur(0);
  s.shadow().SetAlpha(100);
  // An offset of 70, more than the reference width, keeps the black, unblurred shadow clear of the
  // text.
  s.shadow().SetOffsetX(70);
  s.shadow().SetOffsetY(0);
  s.shadow().SetColor(clBlack);
  s.engine.TextOut(0, 0, kGuo);

  // A reference mask built without blur, in the same order of outline, then mirrors.
  TFxMask ref(&s.engine);
  ref.SetQuality(aqLow);
  ref.DrawMask(kGuo);
  ref.Outline();
  ref.HorzMirror();
  ref.VertMirror();
  ASSERT_LT(ref.Width(), 70);
  int checked = 0;
  for (int y = 0; y < ref.Height(); ++y)
    for (int x = 0; x < ref.Width(); ++x) {
      // The shadow pixels must match the reference mask without blur, so the shadow copy is taken
      // before the effect blur.
      ASSERT_EQ(s.At(70 + x, y).r, Mix(255, 0, MaskWeight(ref.ScanLine(y)[x], 256))) << x << "," << y;
      checked += ref.ScanLine(y)[x] != 0;
    }
  EXPECT_GT(checked, 0);
  // Blurring a copy of the reference by the effect's 60 must give the engine's final mask exactly,
  // so the blur runs last on the text mask.
  TFxMask blurred(&s.engine);
  blurred.Assign(&ref);
  blurred.Blur(60);
  EXPECT_EQ(s.engine.Mask()->Data(), blurred.Data());
}

}  // namespace
