// The label's picture at a render scale: at scale 1 it is the label's own
// picture, bands change nothing, at scale 4 reduced by 4 x 4 averaging it is
// the picture at 1 within a few levels, sizes beyond the limit are refused
// and a stopped rendering leaves everything as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "label_picture.h"
#include "marked_picture.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/random.h"

namespace {

constexpr char16_t kGuo[] = u"\u56FD";

// A 48 x 40 picture of colour waves, one period across and one down, so
// that its tiles join without a seam; a misplaced picture shows as a
// difference all over it.
std::unique_ptr<TBitmap> BandsPicture() {
  constexpr double kTau = 6.283185307179586;
  auto b = std::make_unique<TBitmap>(48, 40, pf24bit);
  for (int y = 0; y < 40; ++y) {
    std::uint8_t* row = b->ScanLine(y);
    for (int x = 0; x < 48; ++x, row += 3) {
      row[0] = static_cast<std::uint8_t>(128 + 110 * std::sin(kTau * x / 48));
      row[1] = static_cast<std::uint8_t>(128 + 110 * std::cos(kTau * y / 40));
      row[2] = static_cast<std::uint8_t>(128 + 90 * std::sin(kTau * (x / 48.0 + y / 40.0)));
    }
  }
  return b;
}

// The label of the table: "国" at character height 60, black on white, at
// the given quality, changed by the row.
struct Scene {
  Scene(TFxQuality quality, const std::function<void(TFxLabel&, TFxEffect&)>& set) {
    label.IncludeState(csUpdating);
    ApplyMainLabelSettings(label);
    label.IncludeState(csUpdating);
    label.Font().SetHeight(-60);
    label.Font().SetColor(clBlack);
    label.Effect()->SetQuality(quality);
    if (set) set(label, *label.Effect()->FontEffect());
    label.ExcludeState(csUpdating);
    label.Reset();
  }
  TFxLabel label;
};

using Setter = std::function<void(TFxLabel&, TFxEffect&)>;

void Shadow(TFxEffect& fx, int blur, int dx, int dy) {
  fx.Shadow()->SetEnabled(true);
  fx.Shadow()->SetBlur(static_cast<TBlurStrength>(blur));
  fx.Shadow()->SetOffsetX(static_cast<TOffset>(dx));
  fx.Shadow()->SetOffsetY(static_cast<TOffset>(dy));
}
void Gradient(TFxEffect& fx, TGradualStyle style) {
  fx.Gradual()->SetEnabled(true);
  fx.Gradual()->SetStyle(style);
  fx.Gradual()->SetStartColor(clRed);
  fx.Gradual()->SetEndColor(clBlue);
}
void Texture(TFxEffect& fx, TTextureMode mode) {
  fx.Texture()->SetEnabled(true);
  fx.Texture()->SetMode(mode);
  fx.Texture()->Picture()->SetGraphic(BandsPicture());
}
void Everything(TFxEffect& fx, int angle) {
  Shadow(fx, 88, 8, 1);
  fx.SetOutline(true);
  fx.SetBlur(40);
  fx.SetAlpha(80);
  fx.SetHorzMirror(true);
  fx.SetAngle(static_cast<TAngle>(angle));
  Gradient(fx, gsLeftToRight);
}

struct ScaleRow {
  const char* name;
  Setter set;
  bool statistics = false;  // noise or spray: compare the glyph box's mean and spread
};

const std::vector<ScaleRow>& ScaleRows() {
  static const std::vector<ScaleRow> rows = {
      {"Plain", nullptr},
      {"ShadowSharp", [](TFxLabel&, TFxEffect& fx) { Shadow(fx, 0, 5, 3); }},
      {"ShadowBlur88", [](TFxLabel&, TFxEffect& fx) { Shadow(fx, 88, 8, 1); }},
      {"ShadowBlur40UpLeft", [](TFxLabel&, TFxEffect& fx) { Shadow(fx, 40, -6, -4); }},
      {"Outline", [](TFxLabel&, TFxEffect& fx) { fx.SetOutline(true); }},
      {"Blur50", [](TFxLabel&, TFxEffect& fx) { fx.SetBlur(50); }},
      {"Blur100", [](TFxLabel&, TFxEffect& fx) { fx.SetBlur(100); }},
      {"Alpha60", [](TFxLabel&, TFxEffect& fx) { fx.SetAlpha(60); }},
      {"GradientLeftToRight", [](TFxLabel&, TFxEffect& fx) { Gradient(fx, gsLeftToRight); }},
      {"GradientRightToLeft", [](TFxLabel&, TFxEffect& fx) { Gradient(fx, gsRightToLeft); }},
      {"GradientTopToBottom", [](TFxLabel&, TFxEffect& fx) { Gradient(fx, gsTopToBottom); }},
      {"GradientBottomToTop", [](TFxLabel&, TFxEffect& fx) { Gradient(fx, gsBottomToTop); }},
      {"GradientCenterToLR", [](TFxLabel&, TFxEffect& fx) { Gradient(fx, gsCenterToLR); }},
      {"GradientCenterToTB", [](TFxLabel&, TFxEffect& fx) { Gradient(fx, gsCenterToTB); }},
      {"TextureTiled", [](TFxLabel&, TFxEffect& fx) { Texture(fx, tmTiled); }},
      {"TextureStretched", [](TFxLabel&, TFxEffect& fx) { Texture(fx, tmStretched); }},
      {"TextureCenter", [](TFxLabel&, TFxEffect& fx) { Texture(fx, tmCenter); }},
      {"TextureNormal", [](TFxLabel&, TFxEffect& fx) { Texture(fx, tmNormal); }},
      {"Rotation30", [](TFxLabel&, TFxEffect& fx) { fx.SetAngle(30); }},
      {"Rotation90", [](TFxLabel&, TFxEffect& fx) { fx.SetAngle(90); }},
      {"Mirrors", [](TFxLabel&, TFxEffect& fx) { fx.SetHorzMirror(true), fx.SetVertMirror(true); }},
      {"BackgroundTiled",
       [](TFxLabel& l, TFxEffect&) {
         l.Effect()->BackGround()->SetGraphic(BandsPicture());
         l.Effect()->SetBackGroundMode(bmTiled);
       }},
      {"BackgroundStretchedBorder",
       [](TFxLabel& l, TFxEffect& fx) {
         l.Effect()->BackGround()->SetGraphic(BandsPicture());
         l.Effect()->SetBackGroundMode(bmStretched);
         l.SetBorder(6);
         Shadow(fx, 30, 3, 3);
       }},
      {"FixedSizeCentred",
       [](TFxLabel& l, TFxEffect&) {
         l.SetAutoSize(false);
         l.SetBounds(90, 70);
         l.Effect()->SetAlignment(taCenter);
         l.Effect()->SetLayout(tlCenter);
       }},
      {"Everything", [](TFxLabel&, TFxEffect& fx) { Everything(fx, 0); }},
      {"EverythingRotation30", [](TFxLabel&, TFxEffect& fx) { Everything(fx, 30); }},
      {"EverythingTexturedRotation90",
       [](TFxLabel&, TFxEffect& fx) {
         Everything(fx, 90);
         Texture(fx, tmStretched);
       }},
      {"Noise60", [](TFxLabel&, TFxEffect& fx) { fx.SetNoise(60); }, true},
      {"Spray3", [](TFxLabel&, TFxEffect& fx) { fx.SetSpray(3); }, true},
      {"EverythingNoiseSpray",
       [](TFxLabel&, TFxEffect& fx) {
         Everything(fx, 30);
         fx.SetNoise(50);
         fx.SetSpray(2);
       },
       true},
  };
  return rows;
}

// The picture reduced by averaging each k x k block (sum rounded to nearest).
std::unique_ptr<TBitmap> Reduce(const TBitmap& big, int k) {
  auto small = std::make_unique<TBitmap>(big.Width() / k, big.Height() / k, pf24bit);
  for (int y = 0; y < small->Height(); ++y)
    for (int x = 0; x < small->Width(); ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = 0; j < k; ++j)
          for (int i = 0; i < k; ++i) sum += big.ScanLine(y * k + j)[(x * k + i) * 3 + c];
        small->ScanLine(y)[x * 3 + c] = static_cast<std::uint8_t>((sum + k * k / 2) / (k * k));
      }
  return small;
}

// The largest of the three channels' mean absolute differences, and the
// largest difference of any pixel in any channel.
struct Difference {
  double mean = 0;
  int max = 0;
};
Difference Compare(const TBitmap& a, const TBitmap& b) {
  Difference d;
  double total[3] = {0, 0, 0};
  for (int y = 0; y < a.Height(); ++y)
    for (int i = 0; i < a.Width() * 3; ++i) {
      const int v = std::abs(a.ScanLine(y)[i] - b.ScanLine(y)[i]);
      total[i % 3] += v;
      d.max = std::max(d.max, v);
    }
  for (const double channel : total) d.mean = std::max(d.mean, channel / (double(a.Width()) * a.Height()));
  return d;
}

// Mean and standard deviation of each channel over the box of the pixels
// that differ from the back colour (white) in `box`.
struct Spread {
  double mean[3], sd[3];
};
Spread ChannelSpread(const TBitmap& b, const TBitmap& box) {
  int x0 = box.Width(), y0 = box.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < box.Height(); ++y)
    for (int x = 0; x < box.Width(); ++x)
      if (box.PixelRGB(x, y) != TRGB{255, 255, 255}) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  Spread s{};
  const double n = double(x1 - x0 + 1) * (y1 - y0 + 1);
  for (int c = 0; c < 3; ++c) {
    double sum = 0, sq = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double v = b.ScanLine(y)[x * 3 + c];
        sum += v, sq += v * v;
      }
    s.mean[c] = sum / n;
    s.sd[c] = std::sqrt(std::max(0.0, sq / n - s.mean[c] * s.mean[c]));
  }
  return s;
}

// Tolerances of the comparison. The screen picture samples each pixel 4 x 4
// (High) or 3 x 3 with two half-weight corners (Normal); at a glyph edge
// that alone puts it up to 34 (High) or 70 (Normal) levels from the exact
// coverage, which the picture at scale 4 reduced comes close to. The
// outline makes every edge two and takes the edge's error into both.
struct Tolerance {
  double mean;
  int max;
};
Tolerance ToleranceOf(TFxQuality quality, bool outline) {
  if (quality == aqHigh) return outline ? Tolerance{3.5, 64} : Tolerance{3, 40};
  return outline ? Tolerance{5, 72} : Tolerance{4, 72};
}

class ScaleFourTest : public ::testing::TestWithParam<std::tuple<ScaleRow, TFxQuality>> {};

TEST_P(ScaleFourTest, ReducedLooksLikeScaleOne) {
  const auto& [row, quality] = GetParam();
  Scene scene(quality, row.set);
  const std::unique_ptr<TBitmap> one = RenderLabelPicture(scene.label, {});
  const std::unique_ptr<TBitmap> four = RenderLabelPicture(scene.label, {4});
  ASSERT_EQ(four->Width(), 4 * one->Width());
  ASSERT_EQ(four->Height(), 4 * one->Height());
  const std::unique_ptr<TBitmap> reduced = Reduce(*four, 4);
  if (row.statistics) {
    const Spread s1 = ChannelSpread(*one, *one), s4 = ChannelSpread(*reduced, *one);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(s4.mean[c], s1.mean[c], 0.1 * s1.mean[c]) << "channel " << c;
      EXPECT_NEAR(s4.sd[c], s1.sd[c], 0.1 * s1.sd[c]) << "channel " << c;
    }
    return;
  }
  const Difference d = Compare(*reduced, *one);
  const Tolerance t = ToleranceOf(quality, scene.label.Effect()->FontEffect()->Outline());
  EXPECT_LE(d.mean, t.mean);
  EXPECT_LE(d.max, t.max);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScaleFourTest,
                         ::testing::Combine(::testing::ValuesIn(ScaleRows()), ::testing::Values(aqHigh, aqNormal)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == aqHigh ? "High" : "Normal");
                         });

// Noise and spray draw one value per screen pixel from the label's random
// state: the picture at 4, reduced, shows the screen's very grain - pixel by
// pixel, not only in its statistics.
TEST(ScaleFourGrain, NoiseAndSprayAreTheScreensEnlarged) {
  for (const char* name : {"Noise60", "Spray3"}) {
    for (const ScaleRow& row : ScaleRows()) {
      if (std::string(row.name) != name) continue;
      Scene scene(aqHigh, row.set);
      const Difference d = Compare(*Reduce(*RenderLabelPicture(scene.label, {4}), 4), scene.label.Bitmap());
      EXPECT_LE(d.mean, 3) << name;
      EXPECT_LE(d.max, 40) << name;
    }
  }
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  const std::size_t bytes = static_cast<std::size_t>(a.Width()) * a.BytesPerPixel();
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.ScanLine(y), a.ScanLine(y) + bytes, b.ScanLine(y))) return false;
  return true;
}

// Rows whose pictures depend on the random numbers, the bands' edges or
// the background's places.
const char* const kBandRows[] = {"Noise60", "Spray3", "EverythingNoiseSpray", "TextureStretched", "TextureCenter",
                                 "BackgroundTiled", "BackgroundStretchedBorder", "FixedSizeCentred",
                                 "EverythingTexturedRotation90"};

const ScaleRow& RowNamed(const std::string& name) {
  for (const ScaleRow& row : ScaleRows())
    if (name == row.name) return row;
  throw std::runtime_error("no row " + name);
}

// At scale 1 the picture is the label's own, opaque and transparent, and
// drawing it changes neither the label nor the random numbers.
TEST(LabelPictureTest, ScaleOneIsTheLabelsPicture) {
  for (const ScaleRow& row : ScaleRows()) {
    Scene scene(aqHigh, row.set);
    const std::int64_t renders = scene.label.RenderCount();
    const TRandomState random = RandomState();
    const std::unique_ptr<TBitmap> opaque = RenderLabelPicture(scene.label, {});
    EXPECT_TRUE(SamePixels(*opaque, scene.label.Bitmap())) << row.name;
    const std::unique_ptr<TBitmap> transparent = RenderLabelPicture(scene.label, {1, true});
    EXPECT_TRUE(SamePixels(*transparent, *scene.label.TransparentPicture())) << row.name;
    EXPECT_EQ(scene.label.RenderCount(), renders) << row.name;
    EXPECT_EQ(RandomState(), random) << row.name;
  }
}

// Bands of one row give the picture of one band, at scale 1 and 3, opaque
// and transparent.
TEST(LabelPictureTest, BandsChangeNothing) {
  for (const char* name : kBandRows) {
    Scene scene(aqNormal, RowNamed(name).set);
    for (const double k : {1.0, 3.0})
      for (const bool transparent : {false, true}) {
        TLabelPictureOptions whole{k, transparent};
        TLabelPictureOptions rows = whole;
        rows.BandBytes = 1;
        EXPECT_TRUE(SamePixels(*RenderLabelPicture(scene.label, whole), *RenderLabelPicture(scene.label, rows)))
            << name << " at " << k << (transparent ? " transparent" : "");
      }
  }
}

// The size is the label's size at 1 times the scale, each side rounded; the
// label need not have rendered to know it.
TEST(LabelPictureTest, SizeIsTheBaseSizeTimesTheScale) {
  Scene scene(aqHigh, [](TFxLabel& l, TFxEffect& fx) {
    l.SetBorder(3);
    Shadow(fx, 10, -5, 2);
  });
  const TSize base = LabelBaseSize(scene.label);
  EXPECT_EQ(base.cx, scene.label.Width());
  EXPECT_EQ(base.cy, scene.label.Height());
  struct Case {
    double k;
    std::int32_t w, h;
  };
  const double bw = base.cx, bh = base.cy;
  for (const Case& c : {Case{2, base.cx * 2, base.cy * 2}, Case{2.5, std::int32_t(std::nearbyint(bw * 2.5)), std::int32_t(std::nearbyint(bh * 2.5))},
                        Case{0.01, 1, 1}}) {
    const TSize size = LabelPictureSize(scene.label, c.k);
    EXPECT_EQ(size.cx, c.w) << c.k;
    EXPECT_EQ(size.cy, c.h) << c.k;
    if (c.k < 1) continue;
    const std::unique_ptr<TBitmap> picture = RenderLabelPicture(scene.label, {c.k});
    EXPECT_EQ(picture->Width(), c.w) << c.k;
    EXPECT_EQ(picture->Height(), c.h) << c.k;
  }
}

// A picture above 2^28 pixels is refused before anything is drawn.
TEST(LabelPictureTest, RefusesPicturesAboveTheLimit) {
  Scene scene(aqHigh, nullptr);
  const TSize base = LabelBaseSize(scene.label);
  const double k = std::sqrt(double(MaxPicturePixels) / (double(base.cx) * base.cy)) * 1.01;
  bool progressed = false;
  TLabelPictureOptions options{k};
  options.Progress = [&](double) { return progressed = true; };
  try {
    RenderLabelPicture(scene.label, options);
    FAIL() << "a picture of " << k << " times was rendered";
  } catch (const Exception& e) {
    const TSize size = LabelPictureSize(scene.label, k);
    EXPECT_EQ(std::string(e.what()), "A picture of " + std::to_string(size.cx) + " x " + std::to_string(size.cy) +
                                         " pixels is too large to render");
  }
  EXPECT_FALSE(progressed);
}

// Progress runs from the masks to the last band; asked to stop, the
// rendering stops with ERenderCancelled and leaves the random numbers and
// the label as they were.
TEST(LabelPictureTest, ProgressRisesAndStopping) {
  Scene scene(aqHigh, [](TFxLabel&, TFxEffect& fx) { fx.SetNoise(30); });
  std::vector<double> done;
  TLabelPictureOptions options{3};
  options.BandBytes = 1;
  options.Progress = [&](double d) {
    done.push_back(d);
    return true;
  };
  RenderLabelPicture(scene.label, options);
  ASSERT_GE(done.size(), static_cast<std::size_t>(LabelPictureSize(scene.label, 3).cy));
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_DOUBLE_EQ(done.back(), 1.0);

  const TRandomState random = RandomState();
  const std::vector<std::uint8_t> before(scene.label.Bitmap().ScanLine(0),
                                         scene.label.Bitmap().ScanLine(0) + scene.label.Bitmap().BytesPerLine());
  int calls = 0;
  options.Progress = [&](double) { return ++calls < 5; };
  EXPECT_THROW(RenderLabelPicture(scene.label, options), ERenderCancelled);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(RandomState(), random);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), scene.label.Bitmap().ScanLine(0)));
}

}  // namespace
