// The label's whole rendering of "国" at character height 280, aqHigh: with
// the full effect (shadow blur 88, gradient, effect blur 50, alpha 80) and
// with every effect off, and its transparent picture; then the full effect's
// stages one by one, to show where the time goes.

#include <benchmark/benchmark.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "label.h"
#include "label_scene.h"

namespace {

constexpr char16_t kGuo[] = u"\u56FD";

void BM_LabelRender(benchmark::State& state) {
  LabelScene scene(state.range(0) != 0);
  for (auto _ : state) {
    scene.label.DrawToBitmap();
    benchmark::DoNotOptimize(scene.label.Bitmap().ScanLine(0));
  }
  state.counters["width"] = scene.label.Bitmap().Width();
  state.counters["height"] = scene.label.Bitmap().Height();
}
BENCHMARK(BM_LabelRender)->ArgName("full_effect")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The transparent picture of the same label (transparent PNG export and the
// clipboard's PNG): two renderings and the derivation of opacity and colour.
void BM_TransparentPicture(benchmark::State& state) {
  LabelScene scene(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(scene.label.TransparentPicture());
}
BENCHMARK(BM_TransparentPicture)->ArgName("full_effect")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Stages of the full effect on the label's own engine and picture.
enum Stage { kMeasure, kBackground, kDrawMask, kShadowCopyBlur, kShadowBlend, kTextBlur, kGradient, kBlendEx };

void BM_Stage(benchmark::State& state) {
  LabelScene scene(true);
  TFxLabel& l = scene.label;
  TFxFontEx& e = *l.TextEngine();
  TCanvas& canvas = l.Bitmap().Canvas();
  TFxMask& mask = *e.Mask();
  const TFxShadow& shadow = *e.Effect()->Shadow();
  mask.DrawMask(kGuo);
  TFxMask copy(&e);
  for (auto _ : state) {
    switch (static_cast<Stage>(state.range(0))) {
      case kMeasure:
        benchmark::DoNotOptimize(e.TextWidth(kGuo) + e.TextHeight(kGuo));
        break;
      case kBackground:
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(Rect(0, 0, l.Width(), l.Height()));
        break;
      case kDrawMask:
        mask.DrawMask(kGuo);
        break;
      case kShadowCopyBlur:
        copy.Assign(&mask);
        copy.Blur(shadow.Blur());
        break;
      case kShadowBlend:
        canvas.Brush.Style = bsClear;
        e.Blender()->Blend(8, 1, shadow.Color(), 56, mask);
        break;
      case kTextBlur:
        copy.Assign(&mask);
        copy.Blur(50);
        break;
      case kGradient:
        e.FillGradual();
        break;
      case kBlendEx:
        e.FillGradual();
        canvas.Brush.Style = bsClear;
        e.Blender()->BlendEx(0, 0, 80, mask);
        break;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Stage)
    ->ArgName("stage")
    ->Arg(kMeasure)
    ->Arg(kBackground)
    ->Arg(kDrawMask)
    ->Arg(kShadowCopyBlur)
    ->Arg(kShadowBlend)
    ->Arg(kTextBlur)
    ->Arg(kGradient)
    ->Arg(kBlendEx)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
