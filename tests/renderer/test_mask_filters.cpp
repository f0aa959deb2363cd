// Mask filters against hand-made masks and naive reference computations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "platform/canvas.h"
#include "fx_font.h"
#include "mask.h"
#include "platform/random.h"

namespace {

using Image = std::vector<std::vector<int>>;  // [row][column], row 0 at the top

class FilterTest : public ::testing::Test {
 protected:
  FilterTest() : font(&canvas) {}
  // Makes the mask the image's size and fills it.
  TFxMask& Make(const Image& image) {
    TFxMask& mask = *font.Mask();
    const int h = static_cast<int>(image.size()), w = h ? static_cast<int>(image[0].size()) : 0;
    mask.DrawMaskEx(u"", TSize{w, h}, TPoint{});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) mask.ScanLine(y)[x] = static_cast<std::uint8_t>(image[y][x]);
    return mask;
  }
  Image Read() {
    const TFxMask& mask = *font.Mask();
    Image image(mask.Height(), std::vector<int>(mask.Width()));
    for (int y = 0; y < mask.Height(); ++y)
      for (int x = 0; x < mask.Width(); ++x) image[y][x] = mask.ScanLine(y)[x];
    return image;
  }
  static Image Filled(int w, int h, int v) { return Image(h, std::vector<int>(w, v)); }
  static Image Noise(int w, int h, std::uint32_t seed) {
    Image image = Filled(w, h, 0);
    for (auto& row : image)
      for (int& v : row) v = static_cast<int>((seed = seed * 1664525 + 1013904223) >> 24);
    return image;
  }
  TCanvas canvas;
  TFxFont font;
};

// Naive edge strength with the four differences, d pixels apart, of every
// pixel at least d from the border.
Image ReferenceOutline(const Image& t, int d = 1) {
  Image m = t;
  const int h = static_cast<int>(t.size()), w = h ? static_cast<int>(t[0].size()) : 0;
  for (int r = d; r + d < h; ++r)
    for (int x = d; x + d < w; ++x) {
      const int e = std::abs(t[r + d][x] - t[r - d][x]) + std::abs(t[r][x + d] - t[r][x - d]) +
                    std::abs(t[r + d][x - d] - t[r - d][x + d]) + std::abs(t[r + d][x + d] - t[r - d][x - d]);
      m[r][x] = std::min(e >> 2, 255);
    }
  return m;
}

// Naive blur of a size x size box (25 taps for 5): every tap clamped into
// the line, [S / size^2] and m + floor((b - m) f / 256) in floating point.
Image ReferenceBlur(const Image& t, int amount, int size = 5) {
  const int h = static_cast<int>(t.size()), w = static_cast<int>(t[0].size()), R = size / 2;
  const int f = static_cast<int>(std::nearbyint(std::min(amount, 100) * 255 / 100.0));
  Image m = t;
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      int s = 0;
      for (int j = -R; j <= R; ++j)
        for (int i = -R; i <= R; ++i) s += t[std::clamp(r + j, 0, h - 1)][std::clamp(x + i, 0, w - 1)];
      const int b = static_cast<int>(std::nearbyint(double(s) / (size * size)));
      m[r][x] = f == 255 ? b : t[r][x] + static_cast<int>(std::floor((b - t[r][x]) * f / 256.0));
    }
  return m;
}

TEST(FilterArithmeticTest, RoundDiv25IsRoundHalfEvenForEverySum) {
  for (std::uint32_t s = 0; s <= 25 * 255; ++s)
    ASSERT_EQ(RoundDiv25(s), static_cast<std::uint32_t>(std::nearbyint(s / 25.0))) << s;
}

TEST(FilterArithmeticTest, BlurFactorForEveryAmount) {
  for (std::uint32_t a = 0; a <= 255; ++a)
    ASSERT_EQ(BlurFactor(a), static_cast<std::uint32_t>(std::nearbyint(std::min(a, 100u) * 255 / 100.0))) << a;
  EXPECT_EQ(BlurFactor(50), 128u);
  EXPECT_EQ(BlurFactor(10), 26u);
  EXPECT_EQ(BlurFactor(100), 255u);
}

TEST_F(FilterTest, OutlineUniformFillKeepsOnlyTheBorder) {
  Make(Filled(5, 4, 200)).Outline();
  const Image got = Read();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(got[y][x], (y == 0 || y == 3 || x == 0 || x == 4) ? 200 : 0) << x << "," << y;
}

TEST_F(FilterTest, OutlineVerticalStepBecomesTwoColumnsOf191) {
  Image step = Filled(6, 5, 0);
  for (auto& row : step) std::fill(row.begin() + 3, row.end(), 255);
  Make(step).Outline();
  const Image got = Read();
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 5; ++x) EXPECT_EQ(got[y][x], (x == 2 || x == 3) ? 191 : 0) << x << "," << y;
  EXPECT_EQ(got[0], step[0]);
  EXPECT_EQ(got[4], step[4]);
}

TEST_F(FilterTest, OutlineMatchesReferenceAndLeavesThinMasksAlone) {
  struct Row {
    const char* name;
    int w, h;
  };
  const Row rows[] = {{"height 2", 6, 2}, {"width 2", 2, 6}, {"1x1", 1, 1}, {"3x3", 3, 3}, {"noise", 17, 11},
                     {"wide noise", 53, 9}, {"sixteen-wide interior", 18, 4}};
  for (const Row& r : rows) {
    const Image image = Noise(r.w, r.h, 7 + r.w);
    Make(image).Outline();
    EXPECT_EQ(Read(), ReferenceOutline(image)) << r.name;
  }
}

TEST_F(FilterTest, BlurMatchesTheNaive25TapSum) {
  struct Row {
    const char* name;
    int w, h;
  };
  const Row rows[] = {{"1x1", 1, 1}, {"1x7", 1, 7}, {"7x1", 7, 1}, {"2x3", 2, 3}, {"3x3", 3, 3},
                      {"4x4", 4, 4}, {"5x9", 5, 9}, {"17x13", 17, 13}, {"odd", 33, 6}};
  for (const Row& r : rows)
    for (int amount : {1, 10, 50, 99, 100, 101, 255}) {
      const Image image = Noise(r.w, r.h, 99 + r.w * 31 + r.h);
      Make(image).Blur(static_cast<std::uint8_t>(amount));
      ASSERT_EQ(Read(), ReferenceBlur(image, amount)) << r.name << " amount " << amount;
    }
}

// Masks wide enough for Blur's 16-pixel blocks, with blocks and a remainder
// in each row; solid areas of 255 and 0 reach the largest and smallest
// 25-sample sums.
TEST_F(FilterTest, BlurMatchesTheNaive25TapSumOnWideMasks) {
  for (int w : {16, 31, 32, 48, 70})
    for (int h : {2, 5, 12}) {
      Image image = Noise(w, h, 5 + w * 7 + h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if ((x / 11 + y / 3) % 3 == 0)
            image[y][x] = 255;
          else if ((x / 11 + y / 3) % 3 == 1)
            image[y][x] = 0;
      for (int amount : {1, 50, 88, 100}) {
        Make(image).Blur(static_cast<std::uint8_t>(amount));
        ASSERT_EQ(Read(), ReferenceBlur(image, amount)) << w << "x" << h << " amount " << amount;
      }
    }
  Make(Filled(40, 9, 255)).Blur(100);
  EXPECT_EQ(Read(), Filled(40, 9, 255));
}

TEST_F(FilterTest, BlurProbeValues) {
  Image dot = Filled(9, 9, 0);
  dot[4][4] = 255;
  Make(dot).Blur(100);
  Image got = Read();
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(got[y][x], (std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2) ? 10 : 0);

  Make(dot).Blur(50);
  got = Read();
  EXPECT_EQ(got[4][4], 132);
  EXPECT_EQ(got[2][2], 5);
  EXPECT_EQ(got[6][5], 5);
  EXPECT_EQ(got[1][4], 0);

  // In the corner the edge pixel counts 9 times: [9 * 250 / 25] = 90.
  Image corner = Filled(6, 6, 0);
  corner[0][0] = 250;
  Make(corner).Blur(100);
  EXPECT_EQ(Read()[0][0], 90);

  const Image noise = Noise(8, 7, 3);
  Make(noise).Blur(0);
  EXPECT_EQ(Read(), noise);
  Make(noise).Blur(255);
  const Image at255 = Read();
  Make(noise).Blur(100);
  EXPECT_EQ(at255, Read());
}

// Naive spray, in place and top row first like the filter, drawing from the
// same generator: d = Random(amount + 1), then the source column and row
// each d - Random(2d) away, clamped into the mask.
Image ReferenceSpray(Image t, int amount) {
  const int h = static_cast<int>(t.size()), w = static_cast<int>(t[0].size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = Random(amount + 1);
      const int sx = std::clamp(x + d - Random(2 * d), 0, w - 1);
      const int sy = std::clamp(y + d - Random(2 * d), 0, h - 1);
      t[y][x] = t[sy][sx];
    }
  return t;
}

TEST_F(FilterTest, SprayKeepsValuesAndBounds) {
  const Image noise = Noise(7, 5, 11);
  Make(noise).Spray(0);
  EXPECT_EQ(Read(), noise);

  // Each pixel takes the one the reference picks under the same seed.
  for (int amount : {1, 2, 3, 255, 100000}) {
    RandomSeed(7);
    const Image expected = ReferenceSpray(noise, amount);
    RandomSeed(7);
    Make(noise).Spray(amount);
    EXPECT_EQ(Read(), expected) << "amount " << amount;
  }
  TFxMask empty(nullptr);
  try {
    empty.Spray(5);
    ADD_FAILURE() << "Spray on an empty mask did not raise";
  } catch (const EInvalidLine& e) {
    EXPECT_STREQ(e.what(), "Invalid line!");
  }
}

// The filters at a render scale: the outline's differences Reach pixels
// apart, the blur's box of any odd size, against the references.
TEST_F(FilterTest, ScaledOutlineAndBlurMatchTheReferences) {
  Image step = Filled(12, 9, 0);
  for (auto& row : step) std::fill(row.begin() + 6, row.end(), 255);
  Make(step).Outline(2);
  for (int x = 2; x < 10; ++x) EXPECT_EQ(Read()[4][x], (x >= 4 && x <= 7) ? 191 : 0) << x;
  struct Row {
    int w, h, reach, size;
  };
  for (const Row& r : {Row{17, 11, 2, 3}, Row{30, 21, 3, 7}, Row{8, 6, 4, 21}, Row{40, 3, 2, 9}, Row{1, 9, 1, 11}}) {
    const Image image = Noise(r.w, r.h, 3 + r.w * r.h);
    Make(image).Outline(r.reach);
    EXPECT_EQ(Read(), ReferenceOutline(image, r.reach)) << r.w << "x" << r.h << " reach " << r.reach;
    for (int amount : {40, 100}) {
      Make(image).Blur(static_cast<std::uint8_t>(amount), r.size);
      EXPECT_EQ(Read(), ReferenceBlur(image, amount, r.size)) << r.w << "x" << r.h << " size " << r.size;
    }
  }
  // An even size is the next odd one.
  const Image noise = Noise(13, 10, 77);
  Make(noise).Blur(70, 6);
  EXPECT_EQ(Read(), ReferenceBlur(noise, 70, 7));
}

// Boxes one after the other: each box's average in turn, then mixed with
// the old values once; one box is the single blur, none changes nothing.
TEST_F(FilterTest, BlurBoxesAreRepeatedAveragesMixedOnce) {
  struct Row {
    int w, h;
    std::vector<std::int32_t> sizes;
    int amount;
  };
  const Row rows[] = {{23, 17, {9, 3}, 100}, {23, 17, {7, 5}, 45}, {9, 30, {11, 3, 3}, 80}, {31, 5, {3}, 60}, {6, 6, {}, 100}};
  for (const Row& r : rows) {
    const Image image = Noise(r.w, r.h, 11 + r.w);
    Image blurred = image;
    for (const int size : r.sizes) blurred = ReferenceBlur(blurred, 100, size);
    Image expected = image;
    const int f = static_cast<int>(std::nearbyint(r.amount * 255 / 100.0));
    for (int y = 0; y < r.h && !r.sizes.empty(); ++y)
      for (int x = 0; x < r.w; ++x)
        expected[y][x] = f == 255 ? blurred[y][x]
                                  : image[y][x] + static_cast<int>(std::floor((blurred[y][x] - image[y][x]) * f / 256.0));
    Make(image).Blur(static_cast<std::uint8_t>(r.amount), std::span<const std::int32_t>(r.sizes));
    EXPECT_EQ(Read(), expected) << r.w << "x" << r.h << " boxes " << r.sizes.size();
  }
}

// Naive spray on bw x bh blocks of a w x h mask (bx x by blocks): each
// block row draws, block by block, d, then the column and row displacement
// d - Random(2d) as the plain spray does per pixel; every pixel of a block
// takes, in place, the pixel displaced by that many block sides (rounded).
Image ReferenceSprayBlocks(Image t, int amount, int bx, int by) {
  const int h = static_cast<int>(t.size()), w = static_cast<int>(t[0].size());
  std::vector<int> dx(bx), dy(bx);
  for (int y = 0, drawn = -1; y < h; ++y) {
    for (; drawn < y * by / h; ++drawn)
      for (int c = 0; c < bx; ++c) {
        const int d = Random(amount + 1);
        dx[c] = static_cast<int>(std::nearbyint((d - Random(2 * d)) * double(w) / bx));
        dy[c] = static_cast<int>(std::nearbyint((d - Random(2 * d)) * double(h) / by));
      }
    for (int x = 0; x < w; ++x)
      t[y][x] = t[std::clamp(y + dy[x * bx / w], 0, h - 1)][std::clamp(x + dx[x * bx / w], 0, w - 1)];
  }
  return t;
}

// Spray on blocks draws as the spray of a mask of the grid's size (the same
// numbers in the same order) and moves each block's pixels together.
TEST_F(FilterTest, SprayOnBlocksDrawsAsTheGridsSpray) {
  RandomSeed(21);
  Make(Noise(3, 2, 1)).Spray(4);
  const TRandomState afterGrid = RandomState();
  const Image noise = Noise(12, 8, 9);
  RandomSeed(21);
  Make(noise).Spray(4, 3, 2);
  EXPECT_EQ(RandomState(), afterGrid);
  struct Row {
    int w, h, bx, by, amount;
  };
  for (const Row& r : {Row{12, 8, 3, 2, 4}, Row{25, 17, 7, 5, 3}, Row{9, 30, 2, 11, 100}}) {
    const Image image = Noise(r.w, r.h, 5 + r.w);
    RandomSeed(8);
    const Image expected = ReferenceSprayBlocks(image, r.amount, r.bx, r.by);
    RandomSeed(8);
    Make(image).Spray(r.amount, r.bx, r.by);
    EXPECT_EQ(Read(), expected) << r.w << "x" << r.h << " in " << r.bx << "x" << r.by;
  }
}

TEST_F(FilterTest, MirrorsReverseAndAreTheirOwnInverse) {
  struct Row {
    const char* name;
    int w, h;
  };
  const Row rows[] = {{"1x1", 1, 1}, {"1x4", 1, 4}, {"5x1", 5, 1}, {"even", 6, 4}, {"odd", 7, 5}};
  for (const Row& r : rows) {
    const Image image = Noise(r.w, r.h, 5 + r.h);
    TFxMask& mask = Make(image);
    mask.HorzMirror();
    Image got = Read();
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) ASSERT_EQ(got[y][x], image[y][r.w - 1 - x]) << r.name;
    mask.HorzMirror();
    EXPECT_EQ(Read(), image) << r.name;

    // VertMirror moves whole rows, padding bytes included.
    for (int y = 0; y < r.h; ++y)
      for (int x = r.w; x < mask.BytesPerLine(); ++x) mask.ScanLine(y)[x] = static_cast<std::uint8_t>(100 + y);
    const std::vector<std::uint8_t> before = mask.Data();
    mask.VertMirror();
    for (int y = 0; y < r.h; ++y) {
      ASSERT_TRUE(std::equal(mask.ScanLine(y), mask.ScanLine(y) + mask.BytesPerLine(),
                             before.data() + static_cast<std::size_t>(y) * mask.BytesPerLine()))
          << r.name << " row " << y;
    }
    mask.VertMirror();
    EXPECT_EQ(mask.Data(), before) << r.name;
  }
}

}  // namespace
