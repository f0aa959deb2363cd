// Glyph mask: reduction, measuring arithmetic, buffer layout, copying and
// rendering with a real font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <set>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "fx_font.h"
#include "mask.h"
#include "platform/text.h"

namespace {

constexpr TFxQuality kQualities[] = {aqHigh, aqNormal, aqLow, aqNone};

// Reference weight of sample (i, j) of a block, times 2 (aqNormal halves the
// top-right and bottom-left samples, by shifting each sample right by one).
std::uint32_t ReferenceBlock(TFxQuality q, const std::vector<std::uint8_t>& g, int stride, int x, int y) {
  const int s = QualityScale(q);
  std::uint32_t sum = 0;
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i) {
      std::uint8_t v = g[(s * y + j) * stride + s * x + i];
      if (q == aqNormal && ((i == 2 && j == 0) || (i == 0 && j == 2))) v >>= 1;
      sum += v;
    }
  switch (q) {
    case aqHigh: return sum / 16;
    case aqNormal: return sum / 8;
    case aqLow: return sum / 4;
    default: return sum;
  }
}

TEST(QualityTest, NewMaskIsEmptyNormalAndScaleFollowsQuality) {
  TFxMask mask(nullptr);
  EXPECT_EQ(mask.Width(), 0);
  EXPECT_EQ(mask.Height(), 0);
  EXPECT_TRUE(mask.Data().empty());
  EXPECT_EQ(mask.Quality(), aqNormal);
  EXPECT_EQ(mask.Scale(), 3);
  const std::pair<TFxQuality, int> rows[] = {{aqHigh, 4}, {aqNormal, 3}, {aqLow, 2}, {aqNone, 1}};
  for (auto [q, scale] : rows) {
    mask.SetQuality(q);
    EXPECT_EQ(mask.Quality(), q);
    EXPECT_EQ(mask.Scale(), scale) << int(q);
  }
}

TEST(ReduceGrayTest, FullBlockGivesFullCoverage) {
  for (TFxQuality q : kQualities) {
    const int s = QualityScale(q);
    std::vector<std::uint8_t> gray(8 * 8 * 16, 255);
    std::vector<std::uint8_t> mask(8 * 2, 0);
    ReduceGray(q, gray.data(), 8 * 4, 2, 2, mask.data(), 8);
    EXPECT_EQ(mask[0], q == aqNormal ? 254 : 255) << "scale " << s;
    EXPECT_EQ(mask[9], q == aqNormal ? 254 : 255) << "scale " << s;
  }
}

// Random grey image with a poisoned margin (rows and columns beyond
// width*Scale x height*Scale): the reduction must match the reference at
// every pixel, never read the margin and never write the mask's padding.
TEST(ReduceGrayTest, MatchesReferenceAndReadsOnlyTheBlockArea) {
  struct Row {
    const char* name;
    int width, height;
  };
  const Row rows[] = {{"single", 1, 1}, {"odd", 5, 3}, {"wide", 13, 2}, {"tall", 2, 9}};
  for (const Row& row : rows)
    for (TFxQuality q : kQualities) {
      const int s = QualityScale(q);
      const int gw = row.width * s + 3, gh = row.height * s + 2, gstride = AlignedBytesPerLine(gw);
      std::vector<std::uint8_t> gray(gstride * gh, 255);
      std::uint32_t seed = 12345;
      for (int y = 0; y < row.height * s; ++y)
        for (int x = 0; x < row.width * s; ++x) {
          seed = seed * 1103515245 + 12345;
          gray[y * gstride + x] = static_cast<std::uint8_t>(seed >> 16);
        }
      // Expected result first, then poison the margin with a different value.
      std::vector<std::uint8_t> clean = gray;
      for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gstride; ++x)
          if (y >= row.height * s || x >= row.width * s) gray[y * gstride + x] = 77;
      const int ms = AlignedBytesPerLine(row.width);
      std::vector<std::uint8_t> mask(ms * row.height, 0xAB);
      ReduceGray(q, gray.data(), gstride, row.width, row.height, mask.data(), ms);
      for (int y = 0; y < row.height; ++y) {
        const std::uint8_t* line = mask.data() + (row.height - 1 - y) * ms;  // bottom-up
        for (int x = 0; x < row.width; ++x)
          ASSERT_EQ(line[x], ReferenceBlock(q, clean, gstride, x, y)) << row.name << " q" << int(q) << " " << x << "," << y;
        for (int x = row.width; x < ms; ++x) ASSERT_EQ(line[x], 0xAB) << row.name << " padding";
      }
    }
}

TEST(MeasureArithmeticTest, CeilDivScaleRoundsUp) {
  struct Row {
    int v, scale, expected;
  };
  const Row rows[] = {{301, 3, 101}, {300, 3, 100}, {1, 4, 1}, {0, 4, 0}, {8, 4, 2}, {9, 4, 3}, {7, 1, 7}, {-5, 3, 0}};
  for (const Row& r : rows) EXPECT_EQ(CeilDivScale(r.v, r.scale), r.expected) << r.v << "/" << r.scale;
}

TEST(MeasureArithmeticTest, ItalicWidensByThirtyPercentOfAverageCharacter) {
  struct Row {
    const char* name;
    int cx;
    std::size_t length;
    int expected;
  };
  const Row rows[] = {
      {"one char", 100, 1, 130},   {"two chars", 100, 2, 115},  {"empty text", 100, 0, 100},
      {"half up to even", 5, 1, 7}, {"half down to even", 15, 1, 19}, {"small", 10, 4, 11},
      // Exact halves where cx / length x 0.3 in floating point comes out just below
      // (3.4999999999999996) and would round down.
      {"half after thirds", 35, 3, 39}, {"half after sixths", 70, 6, 74},
      {"half after ninths", 105, 9, 109}, {"half after twelfths", 140, 12, 144},
      {"large exact half", 1000000005, 1, 1300000007}, {"saturates", 2000000000, 1, 2147483647},
      {"long text", 100, 1000, 100},
  };
  for (const Row& r : rows) EXPECT_EQ(ItalicWidth(r.cx, r.length), r.expected) << r.name;
}

TEST(RotatedExtentTest, BoundingBoxAndOriginTable) {
  struct Row {
    const char* name;
    double degrees;
    TSize bounding;
    TPoint origin;
  };
  const Row rows[] = {
      {"90", 90, {50, 100}, {0, 100}},
      {"-90", -90, {50, 100}, {50, 0}},
      {"180", 180, {100, 50}, {100, 50}},
      {"45", 45, {106, 106}, {0, 71}},
  };
  for (const Row& r : rows) {
    TSize b;
    TPoint o;
    RotatedExtent(TSize{100, 50}, r.degrees * 10 * std::numbers::pi / 1800, b, o);
    EXPECT_EQ(b, r.bounding) << r.name;
    EXPECT_EQ(o, r.origin) << r.name;
  }
}

// A font bound to a canvas without a target: enough for measuring and masks.
class FontFixture : public ::testing::Test {
 protected:
  FontFixture() : font(&canvas) {
    TLogFont lf;
    lf.FaceName = "MS Sans Serif";
    lf.CharSet = GB2312_CHARSET;
    lf.Height = -133;
    canvas.Font.SetLogFont(lf);
  }
  TSize Supersampled(std::u16string_view text, int scale) {
    TLogFont lf = canvas.Font.LogFont();
    lf.Height *= scale;
    lf.Width *= scale;
    return TextExtentW(lf, text);
  }
  TCanvas canvas;
  TFxFont font;
};

using MaskLayoutTest = FontFixture;

TEST_F(MaskLayoutTest, BytesPerLineRoundsWidthUpToFour) {
  const std::pair<int, int> rows[] = {{1, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}};
  for (auto [width, bpl] : rows) {
    font.Mask()->DrawMaskEx(u"", TSize{width, 3}, TPoint{});
    EXPECT_EQ(font.Mask()->Width(), width);
    EXPECT_EQ(font.Mask()->BytesPerLine(), bpl) << width;
    EXPECT_EQ(font.Mask()->Data().size(), static_cast<std::size_t>(bpl * 3)) << width;
  }
}

TEST_F(MaskLayoutTest, ScanLineIsBottomUpAndRangeChecked) {
  TFxMask& mask = *font.Mask();
  mask.DrawMaskEx(u"", TSize{5, 3}, TPoint{});
  const std::uint8_t* data = mask.Data().data();
  EXPECT_EQ(mask.ScanLine(0), data + 2 * 8);
  EXPECT_EQ(mask.ScanLine(1), data + 8);
  EXPECT_EQ(mask.ScanLine(2), data);
  std::vector<std::uint8_t> other(24);
  EXPECT_EQ(mask.BufferScanLine(0, other.data()), other.data() + 16);
  for (int row : {-1, 3}) {
    try {
      mask.ScanLine(row);
      ADD_FAILURE() << "row " << row << " accepted";
    } catch (const EInvalidLine& e) {
      EXPECT_STREQ(e.what(), "Invalid line!");
    }
  }
  TFxMask empty(nullptr);
  EXPECT_THROW(empty.ScanLine(0), EInvalidLine);
}

// No height or a negative width gives an empty mask; a width of 0 keeps the
// rows (a text that measures no width), without any bytes.
TEST_F(MaskLayoutTest, ZeroExtentGivesAMaskWithoutPixels) {
  TFxMask& mask = *font.Mask();
  const std::pair<TSize, int> rows[] = {
      {TSize{0, 0}, 0}, {TSize{5, 0}, 0}, {TSize{5, -2}, 0}, {TSize{-3, 4}, 0}, {TSize{0, 5}, 5}};
  for (const auto& [extent, height] : rows) {
    mask.DrawMaskEx(u"国", TSize{4, 4}, TPoint{});
    mask.DrawMaskEx(u"国", extent, TPoint{});
    EXPECT_EQ(mask.Width(), 0);
    EXPECT_EQ(mask.Height(), height) << extent.cx << " x " << extent.cy;
    EXPECT_TRUE(mask.Data().empty());
  }
}

TEST_F(MaskLayoutTest, AssignMakesAnIndependentCopyIncludingPadding) {
  font.SetQuality(aqHigh);
  font.Mask()->DrawMask(u"国");
  TFxMask& source = *font.Mask();
  ASSERT_GT(source.Width(), 0);
  for (int r = 0; r < source.Height(); ++r)
    for (int x = source.Width(); x < source.BytesPerLine(); ++x) source.ScanLine(r)[x] = static_cast<std::uint8_t>(r + x);
  const std::vector<std::uint8_t> before = source.Data();

  TFxMask copy(nullptr);
  copy.Assign(&source);
  EXPECT_EQ(copy.Quality(), aqHigh);
  EXPECT_EQ(copy.Scale(), 4);
  EXPECT_EQ(copy.Width(), source.Width());
  EXPECT_EQ(copy.Height(), source.Height());
  EXPECT_EQ(copy.BytesPerLine(), source.BytesPerLine());
  EXPECT_EQ(copy.Data(), before);
  copy.Outline();
  copy.HorzMirror();
  EXPECT_NE(copy.Data(), before);
  EXPECT_EQ(source.Data(), before);

  // A foreign source is refused and leaves the mask as it was.
  TFont foreign;
  EXPECT_THROW(copy.Assign(&foreign), EConvertError);
  EXPECT_EQ(copy.Width(), source.Width());
}

TEST(MaskOwnerTest, WithoutOwnerOrCanvasNothingIsMeasuredOrDrawn) {
  TFxMask orphan(nullptr);
  EXPECT_EQ(orphan.TextExtent(u"国"), (TSize{0, 0}));
  orphan.DrawMask(u"国");
  EXPECT_EQ(orphan.Width(), 0);

  TCanvas canvas;
  TFxFont drawn(&canvas);
  drawn.Mask()->DrawMaskEx(u"", TSize{3, 2}, TPoint{});
  drawn.Mask()->ScanLine(1)[2] = 9;
  TFxFont font(nullptr);
  font.Mask()->Assign(drawn.Mask());
  const std::vector<std::uint8_t> before = font.Mask()->Data();
  EXPECT_EQ(font.TextExtent(u"国"), (TSize{0, 0}));
  TPoint origin{7, 8};
  TSize extent{1, 1};
  font.Mask()->TextExtentEx(u"国", origin, extent);
  EXPECT_EQ(extent, (TSize{0, 0}));
  EXPECT_EQ(origin, (TPoint{7, 8}));
  font.Mask()->DrawMask(u"国");
  EXPECT_EQ(font.Mask()->Width(), 3);
  EXPECT_EQ(font.Mask()->Data(), before);
}

using GlyphTest = FontFixture;

// The mask of 国 equals an independent reduction of the supersampled text
// output, is exactly as large as the text's extent, and has fully covered
// stroke pixels and empty outside pixels.
TEST_F(GlyphTest, MaskOfGuoMatchesReferenceAtEveryQuality) {
  for (TFxQuality q : kQualities) {
    font.SetQuality(q);
    const int s = QualityScale(q);
    const TSize measured = Supersampled(u"国", s);
    const TSize extent = font.TextExtent(u"国");
    EXPECT_EQ(extent.cx, (measured.cx + s - 1) / s) << int(q);
    EXPECT_EQ(extent.cy, (measured.cy + s - 1) / s) << int(q);

    TFxMask& mask = *font.Mask();
    mask.DrawMask(u"国");
    ASSERT_EQ(mask.Width(), extent.cx);
    ASSERT_EQ(mask.Height(), extent.cy);

    TBitmap gray(extent.cx * s, extent.cy * s, pf8bit);
    TLogFont lf = canvas.Font.LogFont();
    lf.Height *= s;
    TextOutW(gray, 0, 0, lf, clWhite, u"国");
    std::vector<std::uint8_t> g(gray.BytesPerLine() * gray.Height());
    for (int y = 0; y < gray.Height(); ++y)
      std::copy_n(gray.ScanLine(y), gray.BytesPerLine(), g.begin() + y * gray.BytesPerLine());

    const std::uint32_t full = q == aqNormal ? 254 : 255;
    int fullPixels = 0, emptyPixels = 0;
    for (int y = 0; y < extent.cy; ++y)
      for (int x = 0; x < extent.cx; ++x) {
        const std::uint32_t expected = ReferenceBlock(q, g, gray.BytesPerLine(), x, y);
        ASSERT_EQ(mask.ScanLine(y)[x], expected) << "q" << int(q) << " at " << x << "," << y;
        fullPixels += expected == full;
        emptyPixels += expected == 0;
      }
    EXPECT_GT(fullPixels, 100) << "q" << int(q);
    EXPECT_GT(emptyPixels, 100) << "q" << int(q);
    // The corners of the line box lie outside the glyph.
    EXPECT_EQ(mask.ScanLine(0)[0], 0);
    EXPECT_EQ(mask.ScanLine(extent.cy - 1)[extent.cx - 1], 0);
  }
}

// The supersampled text has two levels, so each quality has its own number
// of coverage levels along the glyph's edges: none draws hard edges, low at
// most 5 levels, normal and high more. Every value is the reduction of some
// block of 0 and 255 samples.
TEST_F(GlyphTest, QualityLevelsGiveTheirNumberOfCoverageLevels) {
  struct Row {
    TFxQuality quality;
    std::size_t fewest, most;
  };
  const Row rows[] = {{aqNone, 2, 2}, {aqLow, 3, 5}, {aqNormal, 6, 24}, {aqHigh, 6, 17}};
  canvas.Font.SetStyle(fsItalic);  // slanted edges pass through every level
  for (const Row& row : rows) {
    const int s = QualityScale(row.quality);
    std::set<std::uint32_t> possible;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(s * s));
    for (std::uint32_t bits = 0; bits < (1u << (s * s)); ++bits) {
      for (int i = 0; i < s * s; ++i) block[static_cast<std::size_t>(i)] = (bits >> i) & 1 ? 255 : 0;
      possible.insert(ReferenceBlock(row.quality, block, s, 0, 0));
    }
    font.SetQuality(row.quality);
    TFxMask& mask = *font.Mask();
    mask.DrawMask(u"国A");
    std::set<std::uint32_t> levels;
    for (int y = 0; y < mask.Height(); ++y)
      for (int x = 0; x < mask.Width(); ++x) levels.insert(mask.ScanLine(y)[x]);
    EXPECT_GE(levels.size(), row.fewest) << "quality " << int(row.quality);
    EXPECT_LE(levels.size(), row.most) << "quality " << int(row.quality);
    std::vector<std::uint32_t> impossible;
    std::set_difference(levels.begin(), levels.end(), possible.begin(), possible.end(), std::back_inserter(impossible));
    EXPECT_TRUE(impossible.empty()) << "quality " << int(row.quality) << ", first " << impossible.front();
  }
}

// At 133 px each 国 is 133 wide and the line 193 high. Italic adds 30 % of
// the average character width: [133 x 0.3] = [39.9] = 40 for one, two and
// three of them alike; the height stays.
TEST_F(GlyphTest, ItalicFontWidensTheExtent) {
  font.SetQuality(aqLow);
  const struct {
    std::u16string_view text;
    TSize upright, italic;
  } rows[] = {
      {u"国", {133, 193}, {173, 193}},
      {u"国国", {266, 193}, {306, 193}},
      {u"国国国", {399, 193}, {439, 193}},
  };
  for (const auto& r : rows) {
    canvas.Font.SetStyle(0);
    EXPECT_EQ(font.TextExtent(r.text), r.upright) << r.text.size();
    canvas.Font.SetStyle(fsItalic);
    EXPECT_EQ(font.TextExtent(r.text), r.italic) << r.text.size();
  }
}

TEST_F(GlyphTest, EscapementGivesTheRotatedBoundingBox) {
  font.SetQuality(aqLow);
  const TSize upright = font.TextExtent(u"国");
  TLogFont lf = canvas.Font.LogFont();
  lf.Escapement = 450;
  canvas.Font.SetLogFont(lf);
  TSize bounding;
  TPoint origin;
  RotatedExtent(upright, std::numbers::pi / 4, bounding, origin);
  TPoint gotOrigin;
  TSize gotExtent;
  font.Mask()->TextExtentEx(u"国", gotOrigin, gotExtent);
  EXPECT_EQ(gotExtent, bounding);
  EXPECT_EQ(gotOrigin, origin);

  font.Mask()->DrawMask(u"国");
  ASSERT_EQ(font.Mask()->Width(), bounding.cx);
  ASSERT_EQ(font.Mask()->Height(), bounding.cy);
  // The rotated glyph lies around the centre, not in the corners.
  const TFxMask& mask = *font.Mask();
  int covered = 0;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) covered += mask.ScanLine(y)[x] > 128;
  EXPECT_GT(covered, 100);
  EXPECT_EQ(mask.ScanLine(0)[0], 0);
  EXPECT_EQ(mask.ScanLine(mask.Height() - 1)[mask.Width() - 1], 0);
}

}  // namespace
