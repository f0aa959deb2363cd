// The shared pixel arithmetic that had no test of its own: each helper over
// all its 8-bit inputs against a reference written another way, the
// saturating cast at and beyond the int32 limits and the exact rounded
// quotient. (MixToward, RoundDiv25, AlphaFactor and MaskWeight are checked
// with the blender and the filters.)

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/pixel_ops.h"

namespace {

TEST(PixelOpsTest, MixCoverageTruncatesTowardZeroForEveryInput) {
  for (int v = 0; v < 256; ++v)
    for (int t = 0; t < 256; ++t)
      for (int c = 0; c < 256; ++c) {
        const int expected = v + static_cast<int>(std::trunc((t - v) * c / 255.0));
        ASSERT_EQ(MixCoverage(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(c)),
                  expected)
            << v << " " << t << " " << c;
      }
}

TEST(PixelOpsTest, ChannelClampAndDifference) {
  for (int v = -600; v <= 600; ++v) ASSERT_EQ(Clamp255(v), v < 0 ? 0 : v > 255 ? 255 : v) << v;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      ASSERT_EQ(AbsDiff(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)),
                static_cast<std::uint32_t>(std::abs(a - b)));
}

TEST(PixelOpsTest, SaturateInt32CutsAtTheLimits) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  const struct {
    std::int64_t in;
    std::int32_t out;
  } cases[] = {
      {0, 0},           {-7, -7},         {kMax, INT32_MAX},          {kMax + 1, INT32_MAX},
      {kMin, INT32_MIN}, {kMin - 1, INT32_MIN}, {INT64_MAX, INT32_MAX}, {INT64_MIN, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(SaturateInt32(c.in), c.out) << c.in;
}

TEST(PixelOpsTest, RoundDivHalfEvenIsTheExactQuotientRounded) {
  const struct {
    std::int64_t num, den, out;
  } cases[] = {
      {7, 2, 4},   {5, 2, 2},    {3, 2, 2},     {1, 2, 0},     {-1, 2, 0},  {-3, 2, -2}, {-5, 2, -2},
      {105, 30, 4}, {135, 30, 4}, {134, 30, 4}, {136, 30, 5},  {-7, 3, -2}, {0, 9, 0},   {9, 9, 1},
      {INT64_MAX, 1, INT64_MAX},  {3 * 2147483647LL, 10, 644245094},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundDivHalfEven(c.num, c.den), c.out) << c.num << " / " << c.den;
  // Against the rounding rule on every quotient of small numbers.
  for (std::int64_t den = 1; den <= 40; ++den)
    for (std::int64_t num = -200; num <= 200; ++num)
      ASSERT_EQ(RoundDivHalfEven(num, den), static_cast<std::int64_t>(std::nearbyint(static_cast<double>(num) / den)))
          << num << " / " << den;
}

TEST(PixelOpsTest, RampAndShadowAlpha) {
  // Ramp entries truncate toward zero in both directions.
  EXPECT_EQ(RampChannel(0, 255, 1, 3), 85);
  EXPECT_EQ(RampChannel(255, 0, 1, 3), 170);
  EXPECT_EQ(RampChannel(10, 20, 0, 7), 10);
  EXPECT_EQ(RampChannel(20, 10, 6, 7), 12);  // 20 - 60/7 = 11.43 -> 12
  EXPECT_EQ(ShadowAlpha(50, 50), 25);
  EXPECT_EQ(ShadowAlpha(255, 255), 100);
}

}  // namespace
