// Glyph mask costs for 国 at character height 280: rasterisation at each
// quality, then the filters and both blends on the aqHigh mask.

#include <benchmark/benchmark.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "fx_font.h"
#include "platform/random.h"

#include <vector>

namespace {

struct Scene {
  explicit Scene(TFxQuality quality) : font(&target.Canvas()) {
    TLogFont lf;
    lf.FaceName = "MS Sans Serif";
    lf.CharSet = GB2312_CHARSET;
    lf.Height = -280;
    target.Canvas().Font.SetLogFont(lf);
    target.Canvas().Brush = TBrush{clWhite, bsSolid};
    font.SetQuality(quality);
    font.Mask()->DrawMask(u"国");
    target.SetSize(font.Mask()->Width(), font.Mask()->Height());
    font.Blender()->ForeBmp().SetSize(font.Mask()->Width(), font.Mask()->Height());
  }
  TBitmap target{pf24bit};
  TFxFont font;
};

void BM_DrawMask(benchmark::State& state) {
  Scene scene(static_cast<TFxQuality>(state.range(0)));
  for (auto _ : state) {
    scene.font.Mask()->DrawMask(u"国");
    benchmark::DoNotOptimize(scene.font.Mask()->Data().data());
  }
  state.SetLabel(std::to_string(scene.font.Mask()->Width()) + "x" + std::to_string(scene.font.Mask()->Height()));
}
BENCHMARK(BM_DrawMask)->ArgName("quality")->DenseRange(aqHigh, aqNone)->Unit(benchmark::kMicrosecond);

// The aqHigh reduction alone, on a grey image of the glyph's supersampled size.
void BM_ReduceHigh(benchmark::State& state) {
  Scene scene(aqHigh);
  const TFxMask& mask = *scene.font.Mask();
  const std::int32_t gw = mask.Width() * 4, gh = mask.Height() * 4, stride = AlignedBytesPerLine(gw);
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(stride) * gh, 128);
  std::vector<std::uint8_t> out(mask.Data().size());
  for (auto _ : state) {
    ReduceGray(aqHigh, gray.data(), stride, mask.Width(), mask.Height(), out.data(), mask.BytesPerLine());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ReduceHigh)->Unit(benchmark::kMicrosecond);

// The three generator draws per pixel that Spray(100) makes, without the
// filter around them: the floor under Spray's time.
void BM_SprayDrawsOnly(benchmark::State& state) {
  Scene scene(aqHigh);
  const std::int64_t pixels = static_cast<std::int64_t>(scene.font.Mask()->Width()) * scene.font.Mask()->Height();
  for (auto _ : state) {
    std::int32_t sink = 0;
    for (std::int64_t i = 0; i < pixels; ++i) {
      const std::int32_t d = Random(101);
      sink += Random(2 * d) + Random(2 * d);
    }
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_SprayDrawsOnly)->Unit(benchmark::kMicrosecond);

// Each filter runs on a fresh copy of the drawn mask; the copy is timed apart.
template <typename Filter>
void RunFilter(benchmark::State& state, Filter filter) {
  Scene scene(aqHigh);
  TFxMask work(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    work.Assign(scene.font.Mask());
    state.ResumeTiming();
    filter(work);
    benchmark::DoNotOptimize(work.Data().data());
  }
}

void BM_Blur100(benchmark::State& state) { RunFilter(state, [](TFxMask& m) { m.Blur(100); }); }
// Below 100 each average is mixed with the pixel's old value.
void BM_Blur50(benchmark::State& state) { RunFilter(state, [](TFxMask& m) { m.Blur(50); }); }
void BM_Outline(benchmark::State& state) { RunFilter(state, [](TFxMask& m) { m.Outline(); }); }
void BM_Spray100(benchmark::State& state) { RunFilter(state, [](TFxMask& m) { m.Spray(100); }); }
BENCHMARK(BM_Blur100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blur50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Outline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Spray100)->Unit(benchmark::kMicrosecond);

void BM_Blend(benchmark::State& state) {
  Scene scene(aqHigh);
  for (auto _ : state) scene.font.Blender()->Blend(0, 0, clBlack, 70, *scene.font.Mask());
}
void BM_BlendEx(benchmark::State& state) {
  Scene scene(aqHigh);
  for (auto _ : state) scene.font.Blender()->BlendEx(0, 0, 70, *scene.font.Mask());
}
BENCHMARK(BM_Blend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendEx)->Unit(benchmark::kMicrosecond);

}  // namespace
