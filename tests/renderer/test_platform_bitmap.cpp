// Bitmaps, canvas drawing, icons, pictures, assignment and the generator.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/bitmap.h"
#include "platform/bmp_io.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/random.h"

namespace {

// Paints every pixel one solid colour through the canvas, so backgrounds are laid by the same
// FillRect the tests check; with clBlue a 24-bit pixel later reads back as TRGB{0, 0, 255}.
void Fill(TBitmap& bmp, TColor color) {
  bmp.Canvas().Brush = TBrush{color, bsSolid};
  bmp.Canvas().FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
}

// Gives every pixel of a 24-bit bitmap its own colour: red = x, green = y.
void Number(TBitmap& bmp) {
  for (std::int32_t y = 0; y < bmp.Height(); ++y)
    for (std::int32_t x = 0; x < bmp.Width(); ++x) {
      // Bytes go blue, green, red in memory: the resize test reads pixel (2, 1) back as TRGB{2, 1,
      // 7}, so p[2] is red and p[0] blue. The constant blue of 7 keeps pixel (0, 0) distinct from
      // a zeroed one.
      std::uint8_t* p = bmp.ScanLine(y) + x * bmp.BytesPerPixel();
      p[0] = 7;
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x);
    }
}

// Row bytes are width times bytes per pixel, rounded up to a multiple of four: a 9-pixel 24-bit
// row needs 27 bytes and gets 28; a 5-pixel 8-bit row needs 5 and gets 8.
TEST(BitmapTest, StrideIsRowBytesRoundedUpToFour) {
  const std::int32_t expected8[] = {4, 4, 4, 4, 8, 8, 8, 8, 12};
  const std::int32_t expected24[] = {4, 8, 12, 12, 16, 20, 24, 24, 28};
  for (std::int32_t w = 1; w <= 9; ++w) {
    EXPECT_EQ(TBitmap(w, 1, pf8bit).BytesPerLine(), expected8[w - 1]) << w;
    EXPECT_EQ(TBitmap(w, 1, pf24bit).BytesPerLine(), expected24[w - 1]) << w;
  }
}

TEST(BitmapTest, ResizingKeepsTheTopLeftAndZeroesNewPixels) {
  TBitmap bmp(3, 2, pf24bit);
  Number(bmp);
  // The canvas reference is taken before any resize, so the later FillRect shows that the same
  // canvas object still works after the bitmap has shrunk to nothing.
  TCanvas& canvas = bmp.Canvas();
  bmp.SetSize(5, 3);
  EXPECT_EQ(&bmp.Canvas(), &canvas);  // the canvas survives the resize
  // Pixel (2, 1) lies inside the old 3x2 area and keeps its numbered colour; (3, 1) is a new
  // column and (0, 2) a new row, both zero.
  EXPECT_EQ(bmp.PixelRGB(2, 1), (TRGB{2, 1, 7}));
  EXPECT_EQ(bmp.PixelRGB(3, 1), TRGB{});
  EXPECT_EQ(bmp.PixelRGB(0, 2), TRGB{});
  // Shrinking crops rather than scales: the one remaining pixel is the old top-left one.
  bmp.SetSize(1, 1);
  EXPECT_EQ(bmp.PixelRGB(0, 0), (TRGB{0, 0, 7}));
  // A negative width gives width 0 and an empty bitmap rather than an error.
  bmp.SetSize(-4, 2);
  EXPECT_EQ(bmp.Width(), 0);
  EXPECT_TRUE(bmp.Empty());
  canvas.Brush.Color = clRed;
  canvas.FillRect(Rect(0, 0, 10, 10));  // nothing to fill, nothing to break
}

// A grey of 90 becomes the single byte 90 in 8-bit form; going back, byte 200 expands to equal
// red, green and blue. Only greys are used, so other colours' grey mapping is not checked here.
TEST(BitmapTest, PixelFormatConversionGoesThroughTheGreyPalette) {
  TBitmap bmp(2, 1, pf24bit);
  Fill(bmp, RGBToColor(90, 90, 90));
  bmp.SetPixelFormat(pf8bit);
  EXPECT_EQ(bmp.ScanLine(0)[0], 90);
  bmp.ScanLine(0)[1] = 200;
  bmp.SetPixelFormat(pf24bit);
  EXPECT_EQ(bmp.PixelRGB(1, 0), (TRGB{200, 200, 200}));
}

struct BlitCase {
  const char* name;
  std::int32_t x, y, w, h, sx, sy;
  bool visible;  // some pixel moves
};

class BitBltTest : public testing::TestWithParam<BlitCase> {};

// Every destination pixel is either the source pixel it maps to (when both
// exist and lie in the block) or untouched.
TEST_P(BitBltTest, CopiesOnlyWhatExistsOnBothSides) {
  const BlitCase& c = GetParam();
  TBitmap src(6, 5, pf24bit);
  Number(src);
  TBitmap dst(7, 4, pf24bit);
  Fill(dst, clBlue);
  dst.Canvas().BitBlt(c.x, c.y, c.w, c.h, src.Canvas(), c.sx, c.sy);
  int copied = 0;
  for (std::int32_t y = 0; y < dst.Height(); ++y)
    for (std::int32_t x = 0; x < dst.Width(); ++x) {
      // Positions are worked out in 64 bits because the Extreme case would overflow int32: at x =
      // 0, 0 - INT32_MIN + INT32_MAX is 2^32 - 1.
      const std::int64_t u = std::int64_t{x} - c.x + c.sx, v = std::int64_t{y} - c.y + c.sy;
      const bool inBlock = x >= c.x && x < std::int64_t{c.x} + c.w && y >= c.y && y < std::int64_t{c.y} + c.h;
      const bool inSource = u >= 0 && u < src.Width() && v >= 0 && v < src.Height();
      const TRGB expected = inBlock && inSource ? src.PixelRGB(static_cast<std::int32_t>(u), static_cast<std::int32_t>(v))
                                                : TRGB{0, 0, 255};
      EXPECT_EQ(dst.PixelRGB(x, y), expected) << x << "," << y;
      copied += inBlock && inSource;
    }
  // The target is 7 pixels of 3 bytes, 21 data bytes in a 24-byte row; byte 21 is the first
  // padding byte and must stay zero, so no write runs past a row's pixels.
  for (std::int32_t y = 0; y < dst.Height(); ++y) EXPECT_EQ(dst.ScanLine(y)[21], 0) << "padding of row " << y;
  // Checks the table too, so a case meant to move pixels cannot pass by copying nothing.
  EXPECT_EQ(copied > 0, c.visible);
}

// The Past cases must clip the block to both bitmaps. Extreme starts at INT32_MIN with width
// INT32_MAX, so the block ends at -1 and covers no target pixel. The last argument names each
// instance after its case.
INSTANTIATE_TEST_SUITE_P(Blocks, BitBltTest,
                         testing::Values(BlitCase{"Inside", 1, 1, 3, 2, 0, 0, true},
                                         BlitCase{"NegativeTarget", -2, -1, 5, 4, 0, 0, true},
                                         BlitCase{"NegativeSource", 0, 0, 5, 4, -3, -2, true},
                                         BlitCase{"PastTargetEdges", 5, 2, 10, 10, 0, 0, true},
                                         BlitCase{"PastSourceEdges", 0, 0, 10, 10, 4, 3, true},
                                         BlitCase{"Outside", 100, 100, 5, 5, 0, 0, false},
                                         BlitCase{"Extreme", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 0, false}),
                         [](const auto& info) { return info.param.name; });

TEST(CanvasTest, SolidClearAndHatchedBrushes) {
  TBitmap bmp(16, 16, pf24bit);
  Fill(bmp, clWhite);
  TCanvas& canvas = bmp.Canvas();
  // A clear brush fills nothing, so the white underneath stays.
  canvas.Brush = TBrush{clRed, bsClear};
  canvas.FillRect(Rect(0, 0, 16, 16));
  EXPECT_EQ(bmp.PixelRGB(3, 3), (TRGB{255, 255, 255}));
  canvas.Brush = TBrush{clRed, bsSolid};
  // The rectangle is clipped at 0 and its right and bottom edges are exclusive: only x 0..1 and y
  // 0..2 turn red, which the next three checks probe from inside and just beyond.
  canvas.FillRect(Rect(-5, -5, 2, 3));
  EXPECT_EQ(bmp.PixelRGB(1, 2), (TRGB{255, 0, 0}));
  EXPECT_EQ(bmp.PixelRGB(2, 2), (TRGB{255, 255, 255}));
  EXPECT_EQ(bmp.PixelRGB(1, 3), (TRGB{255, 255, 255}));
  // A hatched brush paints lines and leaves the gaps as they were: row 8 turns blue while row 9
  // keeps its white.
  canvas.Brush = TBrush{clBlue, bsHorizontal};
  canvas.FillRect(Rect(8, 0, 16, 16));
  EXPECT_EQ(bmp.PixelRGB(10, 8), (TRGB{0, 0, 255}));
  EXPECT_EQ(bmp.PixelRGB(10, 9), (TRGB{255, 255, 255}));
  // Frame: edges only.
  canvas.Brush = TBrush{clLime, bsSolid};
  // FrameRect uses the brush colour and the same exclusive right and bottom edges, so the last
  // framed column is 5 and the last row 13; the inner pixel (3, 11) stays white.
  canvas.FrameRect(Rect(2, 10, 6, 14));
  EXPECT_EQ(bmp.PixelRGB(2, 10), (TRGB{0, 255, 0}));
  EXPECT_EQ(bmp.PixelRGB(5, 13), (TRGB{0, 255, 0}));
  EXPECT_EQ(bmp.PixelRGB(3, 11), (TRGB{255, 255, 255}));
}

// On an 8-bit target a fill writes one grey byte per pixel; system colours such as clWindow are
// resolved to their RGB value first.
TEST(CanvasTest, EightBitTargetsGetTheGreyLevel) {
  TBitmap bmp(4, 1, pf8bit);
  bmp.Canvas().Brush.Color = RGBToColor(77, 77, 77);
  bmp.Canvas().FillRect(Rect(0, 0, 2, 1));
  bmp.Canvas().Brush.Color = clWindow;  // system colour: white by default
  bmp.Canvas().FillRect(Rect(2, 0, 4, 1));
  EXPECT_EQ(bmp.ScanLine(0)[1], 77);
  EXPECT_EQ(bmp.ScanLine(0)[2], 255);
  // Slot 5 of the system colour table is the one clWindow reads, as the next check shows; the
  // table is global, so white is put back for other tests.
  SetSystemColor(5, RGBToColor(10, 10, 10));
  EXPECT_EQ(ColorToRGB(clWindow), (TRGB{10, 10, 10}));
  SetSystemColor(5, clWhite);
}

// A canvas with no bitmap behind it takes every call without effect, and measuring text gives an
// empty size.
TEST(CanvasTest, WithoutTargetEverythingIsQuiet) {
  TCanvas canvas;
  TBitmap other(2, 2);
  canvas.FillRect(Rect(0, 0, 5, 5));
  canvas.BitBlt(0, 0, 2, 2, other.Canvas(), 0, 0);
  canvas.TextOut(0, 0, u"国");
  EXPECT_EQ(canvas.TextExtent(u"国"), TSize{});
}

TEST(CanvasTest, DrawAndStretchDrawOfABitmap) {
  TBitmap grey(2, 2, pf8bit);
  grey.ScanLine(0)[0] = 10;
  grey.ScanLine(0)[1] = 20;
  grey.ScanLine(1)[0] = 30;
  grey.ScanLine(1)[1] = 40;
  TBitmap dst(6, 6, pf24bit);
  Fill(dst, clBlue);
  // Drawn at x = -1, source column 0 is clipped and column 1 lands at x = 0; 8-bit source bytes
  // become equal RGB greys, and (1, 4) lies past the two-pixel width so keeps blue.
  dst.Canvas().Draw(-1, 4, grey);
  EXPECT_EQ(dst.PixelRGB(0, 4), (TRGB{20, 20, 20}));
  EXPECT_EQ(dst.PixelRGB(0, 5), (TRGB{40, 40, 40}));
  EXPECT_EQ(dst.PixelRGB(1, 4), (TRGB{0, 0, 255}));
  dst.Canvas().StretchDraw(Rect(0, 0, 4, 4), grey);  // every source pixel doubled
  EXPECT_EQ(dst.PixelRGB(1, 1), (TRGB{10, 10, 10}));
  EXPECT_EQ(dst.PixelRGB(2, 1), (TRGB{20, 20, 20}));
  EXPECT_EQ(dst.PixelRGB(1, 2), (TRGB{30, 30, 30}));
  EXPECT_EQ(dst.PixelRGB(3, 3), (TRGB{40, 40, 40}));
  EXPECT_EQ(dst.PixelRGB(4, 3), (TRGB{0, 0, 255}));
  // The rectangle is 1100 pixels wide, so each source pixel spans 550; target pixels 0..5 map to
  // offsets 100..105, all inside the first source pixel.
  dst.Canvas().StretchDraw(Rect(-100, -100, 1000, 1000), grey);  // only the top-left source pixel shows
  EXPECT_EQ(dst.PixelRGB(5, 5), (TRGB{10, 10, 10}));
  // With left greater than right the image is flipped, so x = 0 shows source column 1.
  dst.Canvas().StretchDraw(Rect(4, 0, 0, 4), grey);  // right-to-left mirrors
  EXPECT_EQ(dst.PixelRGB(0, 0), (TRGB{20, 20, 20}));
}

// Byte 3 of an icon pixel is its alpha: 255 draws the colour, 0 leaves the background.
TEST(IconTest, TransparentPixelsShowTheBackground) {
  TIcon icon(2, 1);
  std::uint8_t* opaque = icon.Pixel(0, 0);
  opaque[0] = 0, opaque[1] = 255, opaque[2] = 0, opaque[3] = 255;  // green
  std::uint8_t* half = icon.Pixel(1, 0);
  half[0] = 255, half[1] = 255, half[2] = 255, half[3] = 0;  // invisible white
  TBitmap bmp(4, 2, pf24bit);
  Fill(bmp, clRed);
  // Stretched to 4x2, each icon pixel covers two columns, so columns 2 and 3 belong to the
  // transparent one and stay red.
  bmp.Canvas().StretchDraw(Rect(0, 0, 4, 2), icon);
  EXPECT_EQ(bmp.PixelRGB(1, 1), (TRGB{0, 255, 0}));
  EXPECT_EQ(bmp.PixelRGB(2, 0), (TRGB{255, 0, 0}));
  // At alpha 128 white over red keeps red at 255 and gives green near half; the tolerance of one
  // allows either rounding of 255 * 128 / 255.
  half[3] = 128;
  bmp.Canvas().Draw(1, 1, icon);
  const TRGB mixed = bmp.PixelRGB(2, 1);
  EXPECT_EQ(mixed.r, 255);
  EXPECT_NEAR(mixed.g, 128, 1);
  bmp.Canvas().Draw(-5, 7, icon);  // wholly outside
}

class PictureTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh fixture, so changes_ counts only OnChange calls made in that test.
    picture_.OnChange = [this](TPicture*) { ++changes_; };
  }
  TPicture picture_;
  int changes_ = 0;
};

TEST_F(PictureTest, LoadAssignAndClearRaiseOnChange) {
  // The process id in the name keeps separate test processes from sharing one file.
  const auto path = std::filesystem::temp_directory_path() / ("velmora_pic_" + std::to_string(::getpid()) + ".bmp");
  TBitmap bmp(3, 2, pf24bit);
  Fill(bmp, clLime);
  bmp.SaveToFile(path.string());
  picture_.LoadFromFile(path.string());
  // The file is gone before the width is read, so the picture holds the loaded image in memory.
  std::filesystem::remove(path);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(picture_.Width(), 3);

  TPicture other;
  // other has no OnChange handler, so this SetGraphic is not counted.
  other.SetGraphic(&bmp);
  bmp.SetSize(9, 9);  // the picture keeps its own copy
  EXPECT_EQ(other.Width(), 3);
  picture_.Assign(&other);
  EXPECT_EQ(changes_, 2);
  // Assign takes a bitmap directly as well as another picture; the width of 9 shows it copies the
  // bitmap's current size.
  picture_.Assign(&bmp);
  EXPECT_EQ(changes_, 3);
  EXPECT_EQ(picture_.Width(), 9);
  picture_.Clear();
  EXPECT_EQ(changes_, 4);
  EXPECT_EQ(picture_.Graphic(), nullptr);
}

// SetGraphic raises OnChange once; the failed load must then raise nothing more, name the file
// path in its message and leave the icon in place.
TEST_F(PictureTest, FailedLoadKeepsTheGraphic) {
  TIcon icon(4, 4);
  picture_.SetGraphic(&icon);
  const auto path = std::filesystem::temp_directory_path() / ("velmora_bad_" + std::to_string(::getpid()) + ".bmp");
  std::ofstream(path) << "not a picture";
  try {
    picture_.LoadFromFile(path.string());
    FAIL() << "no error";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos);
  }
  std::filesystem::remove(path);
  EXPECT_EQ(changes_, 1);
  ASSERT_NE(picture_.Graphic(), nullptr);
  EXPECT_TRUE(picture_.Graphic()->IsIcon());
}

// Each mismatched Assign throws EConvertError naming the source class, then the target; a null
// source is called nil.
TEST(PersistentTest, AssignErrorNamesBothClasses) {
  TBitmap bmp;
  TFont font;
  TPicture picture;
  struct Case {
    TPersistent* target;
    const TPersistent* source;
    const char* message;
  } cases[] = {{&bmp, &font, "Cannot assign a TFont to a TBitmap"},
               {&font, &bmp, "Cannot assign a TBitmap to a TFont"},
               {&picture, nullptr, "Cannot assign a nil to a TPicture"},
               {&font, &picture, "Cannot assign a TPicture to a TFont"}};
  for (const Case& c : cases) {
    try {
      c.target->Assign(c.source);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(FontTest, DefaultsStyleAndChangeNotification) {
  TFont font;
  EXPECT_EQ(font.Name(), "MS Sans Serif");
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Color(), clWindowText);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  // Setting a value equal to the current one raises no OnChange; only a real change does.
  font.SetHeight(-11);
  font.SetStyle(0);
  EXPECT_EQ(changes, 0);
  font.SetStyle(fsBold | fsUnderline);
  EXPECT_EQ(font.LogFont().Weight, FW_BOLD);
  EXPECT_EQ(font.Style(), fsBold | fsUnderline);
  EXPECT_EQ(changes, 1);
  TFont copy;
  copy.OnChange = [&] { changes += 10; };
  // Assign notifies the target's own handler once; a second Assign of equal values notifies
  // nothing, as the unchanged 11 shows.
  copy.Assign(&font);
  EXPECT_EQ(changes, 11);
  EXPECT_TRUE(copy == font);
  copy.Assign(&font);
  EXPECT_EQ(changes, 11);
}

// With seed 42, 2000 draws of Random(10) stay in [0, 10) and hit all ten values; a range of 0 or
// below gives 0. Reseeding with 7 twice gives the same first draw.
TEST(RandomTest, EveryValueInRangeOccurs) {
  RandomSeed(42);
  std::set<std::int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t v = Random(10);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(Random(1), 0);
  RandomSeed(7);
  const std::int32_t a = Random(1000000);
  RandomSeed(7);
  EXPECT_EQ(Random(1000000), a);
}

// Exact halves go to the even neighbour for both signs, so 2.5 gives 2 and -1.5 gives -2; other
// values go to the nearest integer.
TEST(RoundTest, HalvesGoToEven) {
  const std::pair<double, std::int64_t> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2},
                                                   {2.4999, 2}, {-2.6, -3}, {70.71, 71}};
  for (const auto& [v, expected] : cases) EXPECT_EQ(RoundHalfEven(v), expected) << v;
}

}  // namespace
