// Text extent and output through the installed fonts.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/text.h"

namespace {

// Only face, charset and height are set, so every other field keeps TLogFont's default and each
// test changes just the field it checks.
TLogFont Font(const std::string& face, std::uint8_t charset, std::int32_t height) {
  TLogFont lf;
  lf.FaceName = face;
  lf.CharSet = charset;
  lf.Height = height;
  return lf;
}

// With the default of -133, the first test expects an ascent above 100 and an advance between 120
// and 140.
TLogFont ChineseFont(std::int32_t height = -133) { return Font("MS Sans Serif", GB2312_CHARSET, height); }

// The box starts inverted, so the first inked pixel sets all four edges through min and max. With
// no ink it stays inverted and only pixels is meaningful.
struct Ink {
  std::int64_t pixels = 0;
  TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

// Non-zero pixels of an 8-bit bitmap and their bounding box.
Ink InkOf(const TBitmap& bmp) {
  // One byte is read per pixel, so this suits pf8bit bitmaps only. Right and bottom are exclusive:
  // a single pixel at (3,5) gives the box {3,5,4,6}.
  Ink ink;
  for (std::int32_t y = 0; y < bmp.Height(); ++y) {
    const std::uint8_t* row = bmp.ScanLine(y);
    for (std::int32_t x = 0; x < bmp.Width(); ++x) {
      if (row[x] == 0) continue;
      ++ink.pixels;
      ink.box = TRect{std::min(ink.box.Left, x), std::min(ink.box.Top, y), std::max(ink.box.Right, x + 1),
                      std::max(ink.box.Bottom, y + 1)};
    }
  }
  return ink;
}

// Every nonzero pixel is counted, not just new ink, so callers pass a freshly constructed bitmap.
Ink DrawWhite(TBitmap& bmp, std::int32_t x, std::int32_t y, const TLogFont& lf, std::u16string_view text) {
  TextOutW(bmp, x, y, lf, clWhite, text);
  return InkOf(bmp);
}

TEST(TextTest, ChineseFontDrawsGuoInsideItsExtent) {
  const TLogFont lf = ChineseFont();
  // The resolved file name must contain CJK. The streamed name shows which file was picked when it
  // does not.
  EXPECT_NE(ResolvedFontFile(lf).find("CJK"), std::string::npos) << ResolvedFontFile(lf);
  const TSize one = TextExtentW(lf, u"国");
  const TTextMetrics tm = GetTextMetrics(lf);
  EXPECT_GT(tm.Ascent, 100);
  // The extent's height is the full line cell, ascent plus descent, not the height of the glyph's
  // ink.
  EXPECT_EQ(one.cy, tm.Ascent + tm.Descent);
  EXPECT_GE(one.cx, 120);
  EXPECT_LE(one.cx, 140);
  // Advances are whole pixels per glyph, so the extent adds up.
  EXPECT_EQ(TextExtentW(lf, u"国国国").cx, 3 * one.cx);

  // The margin puts the bitmap's edges well beyond the cell, so ink outside the extent lands in
  // the bitmap and fails the box checks instead of being clipped away.
  const int margin = 40;
  TBitmap bmp(one.cx + 2 * margin, one.cy + 2 * margin, pf8bit);
  const Ink ink = DrawWhite(bmp, margin, margin, lf, u"国");
  // At least a tenth of the cell must be inked. For a 130 x 150 cell, that means more than 1950
  // pixels.
  EXPECT_GT(ink.pixels, one.cx * one.cy / 10);
  EXPECT_GE(ink.box.Left, margin);
  EXPECT_GE(ink.box.Top, margin);
  EXPECT_LE(ink.box.Right, margin + one.cx);
  EXPECT_LE(ink.box.Bottom, margin + one.cy);
  // Into an 8-bit bitmap the text has two levels: every inked pixel is white.
  int full = 0;
  for (std::int32_t y = 0; y < bmp.Height(); ++y)
    for (std::int32_t x = 0; x < bmp.Width(); ++x) full += bmp.ScanLine(y)[x] == 255;
  // Equal counts mean that no pixel got an intermediate coverage value.
  EXPECT_EQ(full, ink.pixels);
}

// Two-level text keeps strokes thinner than a pixel (the rasteriser's
// dropout control) and leaves the pixels around the ink as they were.
TEST(TextTest, TwoLevelTextKeepsThinStrokesAndTheBackground) {
  // At height -5 the strokes of l and i are thinner than a pixel.
  const TLogFont tiny = Font("DejaVu Sans", ANSI_CHARSET, -5);
  TBitmap bmp(20, 10, pf8bit);
  // A background of 40 differs from both 0 and 255, so any blending or any cleared pixel shows up
  // as a third value.
  for (std::int32_t y = 0; y < bmp.Height(); ++y) std::fill_n(bmp.ScanLine(y), bmp.Width(), std::uint8_t{40});
  TextOutW(bmp, 2, 2, tiny, clWhite, u"lil");
  int white = 0;
  for (std::int32_t y = 0; y < bmp.Height(); ++y)
    for (std::int32_t x = 0; x < bmp.Width(); ++x) {
      const std::uint8_t v = bmp.ScanLine(y)[x];
      ASSERT_TRUE(v == 40 || v == 255) << x << "," << y << ": " << int(v);
      white += v == 255;
    }
  EXPECT_GE(white, 6);  // three strokes, each at least two pixels high
}

struct FallbackCase {
  const char* name;
  const char* face;
  std::uint8_t charset;
};

class FallbackTest : public testing::TestWithParam<FallbackCase> {};

// Each case's face and charset must still end in a font that holds 国.
TEST_P(FallbackTest, GuoIsDrawnByAFontThatHasIt) {
  const TLogFont lf = Font(GetParam().face, GetParam().charset, -64);
  const TSize extent = TextExtentW(lf, u"国");
  // An advance above 50 at height -64 shows that a real glyph was used and not a missing one.
  EXPECT_GT(extent.cx, 50);
  TBitmap bmp(200, 200, pf8bit);
  const Ink ink = DrawWhite(bmp, 10, 10, lf, u"国");
  EXPECT_GT(ink.pixels, 500);
  EXPECT_LE(ink.box.Right, 10 + extent.cx);
}

// The cases are an unknown face, a named face with the default charset, an empty name with the
// Big5 charset, and a face named explicitly. Each case's name field becomes its test name.
INSTANTIATE_TEST_SUITE_P(Faces, FallbackTest,
                         testing::Values(FallbackCase{"UnknownFaceDefaultCharset", "No Such Face Velmora", DEFAULT_CHARSET},
                                         FallbackCase{"LatinFaceDefaultCharset", "MS Sans Serif", DEFAULT_CHARSET},
                                         FallbackCase{"EmptyNameBig5", "", CHINESEBIG5_CHARSET},
                                         FallbackCase{"DejaVuNamedExplicitly", "DejaVu Sans", ANSI_CHARSET}),
                         [](const auto& info) { return info.param.name; });

TEST(TextTest, CharactersNoFontHasDrawNothingAndTakeNoSpace) {
  const TLogFont lf = ChineseFont(-64);
  // These are two supplementary code points and a lone high and a lone low surrogate, none of
  // which the resolved fonts draw.
  const std::u16string missing[] = {u"\U0010FFFD", u"\U000E0FFF", std::u16string(1, char16_t(0xD800)),
                                    std::u16string(1, char16_t(0xDC00))};
  for (const auto& text : missing) {
    TBitmap bmp(100, 100, pf8bit);
    EXPECT_EQ(DrawWhite(bmp, 10, 10, lf, text).pixels, 0);
    EXPECT_EQ(TextExtentW(lf, text).cx, 0);
    // Placing a real glyph first must not make the missing character add any advance.
    EXPECT_EQ(TextExtentW(lf, u"国" + text).cx, TextExtentW(lf, u"国").cx);
  }
}

TEST(TextTest, EmptyTextHasNoExtentAndNoInk) {
  EXPECT_EQ(TextExtentW(ChineseFont(), u""), TSize{});
  TBitmap bmp(50, 50, pf8bit);
  EXPECT_EQ(DrawWhite(bmp, 0, 0, ChineseFont(), u"").pixels, 0);
}

TEST(TextTest, EscapementTurnsTheRunCounterClockwise) {
  TLogFont lf = ChineseFont(-60);
  const TSize extent = TextExtentW(lf, u"国国");
  // Escapement is in tenths of a degree, so 900 turns the run by 90 degrees.
  lf.Escapement = 900;
  EXPECT_EQ(TextExtentW(lf, u"国国"), extent);  // the extent ignores the escapement
  // y0 leaves room above for the run, which climbs by extent.cx from the reference point.
  const int x0 = 50, y0 = 250;
  TBitmap bmp(300, 300, pf8bit);
  const Ink ink = DrawWhite(bmp, x0, y0, lf, u"国国");
  ASSERT_GT(ink.pixels, 0);
  // The run goes up from the reference point, the line box to its right.
  EXPECT_LE(ink.box.Bottom, y0 + 1);
  EXPECT_GE(ink.box.Top, y0 - extent.cx - 1);
  // Requiring most of the run's length vertically shows the text really turned, rather than being
  // drawn flat and clipped.
  EXPECT_GT(ink.box.Height(), extent.cx * 8 / 10);
  EXPECT_GE(ink.box.Left, x0 - 1);
  EXPECT_LE(ink.box.Right, x0 + extent.cy + 1);
}

struct ClipCase {
  const char* name;
  std::int32_t x, y, height, escapement;
};

class ClipTest : public testing::TestWithParam<ClipCase> {};

// Drawing across or beyond the edges writes only visible pixels: the row
// padding of a 24-bit bitmap of width 5 must stay untouched.
TEST_P(ClipTest, NothingIsWrittenOutsideTheBitmap) {
  const ClipCase& c = GetParam();
  TLogFont lf = ChineseFont(c.height);
  lf.Escapement = c.escapement;
  lf.Underline = 1;
  lf.StrikeOut = 1;
  TBitmap bmp(5, 40, pf24bit);
  TextOutW(bmp, c.x, c.y, lf, clWhite, u"国A国");
  for (std::int32_t y = 0; y < bmp.Height(); ++y) EXPECT_EQ(bmp.ScanLine(y)[15], 0) << "row " << y;
}

// The cases cover negative and past-edge origins, origins and heights at the int32 limits,
// rotations of 45 and 180 degrees, and a zero height. Each must leave the byte past the pixels at
// zero.
INSTANTIATE_TEST_SUITE_P(Positions, ClipTest,
                         testing::Values(ClipCase{"NegativeOrigin", -20, -20, -40, 0},
                                         ClipCase{"AcrossRightEdge", 2, 5, -40, 0},
                                         ClipCase{"PastBottomRight", 6, 41, -40, 0},
                                         ClipCase{"FarAway", INT32_MAX - 10, INT32_MIN + 10, -40, 0},
                                         ClipCase{"RotatedAcross", 2, 20, -40, 450},
                                         ClipCase{"UpsideDown", 3, 30, -40, 1800},
                                         ClipCase{"HugeHeight", -100, -100, -100000, 0},
                                         ClipCase{"HugePositiveHeight", 0, 0, INT32_MAX, 300},
                                         ClipCase{"MostNegativeHeight", 0, 0, INT32_MIN, 0},
                                         ClipCase{"ZeroHeight", 0, 0, 0, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(TextTest, PositiveHeightIsTheCellHeight) {
  for (std::int32_t height : {20, 100, 333}) {
    const TSize extent = TextExtentW(ChineseFont(height), u"国");
    // A positive height gives the cell height to within one pixel. A height of zero must still
    // give a font with a positive cell.
    EXPECT_NEAR(extent.cy, height, 1) << height;
  }
  EXPECT_GT(TextExtentW(ChineseFont(0), u"国").cy, 0);
}

TEST(TextTest, WidthNarrowsTheCharacters) {
  TLogFont lf = ChineseFont(-100);
  const TSize natural = TextExtentW(lf, u"国国");
  lf.Width = 20;
  const TSize narrow = TextExtentW(lf, u"国国");
  // Width 20 at height -100 must shrink the run below three quarters of its natural width, while
  // the cell height stays the same.
  EXPECT_LT(narrow.cx, natural.cx * 3 / 4);
  EXPECT_EQ(narrow.cy, natural.cy);
}

TEST(TextTest, BoldAndItalicChangeTheInk) {
  const TLogFont plain = Font("DejaVu Sans", ANSI_CHARSET, -40);
  TBitmap reference(200, 80, pf8bit);
  const Ink normal = DrawWhite(reference, 5, 5, plain, u"lll");
  TLogFont bold = plain;
  bold.Weight = FW_BOLD;
  TBitmap heavy(200, 80, pf8bit);
  // Bold must add more than a quarter more ink to the vertical strokes.
  EXPECT_GT(DrawWhite(heavy, 5, 5, bold, u"lll").pixels, normal.pixels * 5 / 4);
  TLogFont italic = plain;
  italic.Italic = 1;
  TBitmap slanted(200, 80, pf8bit);
  // Italic slants the strokes, so their ink spreads wider than the upright box.
  EXPECT_GT(DrawWhite(slanted, 5, 5, italic, u"lll").box.Width(), normal.box.Width());
}

// On a 24-bit target the coverage is blended. White and red share a full red channel, so only
// green and blue fall, both equally, as coverage rises.
TEST(TextTest, CoverageMixesTowardTheColour) {
  TBitmap bmp(120, 120, pf24bit);
  bmp.Canvas().Brush.Color = clWhite;
  bmp.Canvas().FillRect(Rect(0, 0, 120, 120));
  TextOutW(bmp, 5, 5, ChineseFont(-100), clRed, u"国");
  int red = 0, between = 0;
  for (std::int32_t y = 0; y < bmp.Height(); ++y)
    for (std::int32_t x = 0; x < bmp.Width(); ++x) {
      const TRGB c = bmp.PixelRGB(x, y);
      ASSERT_EQ(c.r, 255);  // red stays: white and red share it
      ASSERT_EQ(c.g, c.b);
      red += c.g == 0;
      between += c.g > 0 && c.g < 255;
    }
  EXPECT_GT(red, 1000);
  // More than 50 partly covered pixels show that edges are smoothed here, unlike the two-level
  // 8-bit output.
  EXPECT_GT(between, 50);
}

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesWithReplacementForBrokenSequences) {
  EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// A stray continuation byte, an overlong form, a sequence cut off at the end, an encoded
// surrogate, a value above U+10FFFF and an invalid lead byte each become one U+FFFD, and the
// neighbouring characters are kept.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Test,
    testing::Values(Utf8Case{"Ascii", "abc", u"abc"}, Utf8Case{"Guo", "\xE5\x9B\xBD", u"国"},
                    Utf8Case{"AstralPair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                    Utf8Case{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
                    Utf8Case{"Overlong", "\xC0\xAF", u"\uFFFD"},
                    Utf8Case{"TruncatedAtEnd", "x\xE5\x9B", u"x\uFFFD"},
                    Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD"},
                    Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", u"\uFFFD"},
                    Utf8Case{"InvalidLead", "\xFF", u"\uFFFD"}),
    [](const auto& info) { return info.param.name; });

TEST(Utf16Test, EncodesPairsAndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"国\U0001F600"), "\xE5\x9B\xBD\xF0\x9F\x98\x80");
  // A lone low surrogate at the start and a lone high surrogate at the end each become the
  // three-byte encoding of U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), u'a', char16_t(0xD800)}), "\xEF\xBF\xBD" "a\xEF\xBF\xBD");
  const std::string round = "Velmora \xE5\x9B\xBD \xF0\x9F\x98\x80";
  // Valid UTF-8, including a four-byte sequence, must survive the trip to UTF-16 and back
  // unchanged.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(round)), round);
}

}  // namespace
