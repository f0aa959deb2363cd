// Cost of rasterising and measuring one large character.

#include <benchmark/benchmark.h>

#include "platform/bitmap.h"
#include "platform/text.h"

namespace {

TLogFont LargeChineseFont() {
  TLogFont lf;
  lf.FaceName = "MS Sans Serif";
  lf.CharSet = GB2312_CHARSET;
  lf.Height = -1120;
  return lf;
}

// The negative height asks for a character height of 1120, the same as the side of the 8-bit
// bitmap the character is drawn into.
void BM_TextOutGuo8Bit(benchmark::State& state) {
  const TLogFont lf = LargeChineseFont();
  TBitmap bmp(1120, 1120, pf8bit);
  for (auto _ : state) {
    TextOutW(bmp, 0, 0, lf, clWhite, u"国");
    // Reading the centre pixel (560 of 1120 in each direction) after each draw keeps the compiler
    // from dropping the text output.
    benchmark::DoNotOptimize(bmp.ScanLine(560)[560]);
  }
}
BENCHMARK(BM_TextOutGuo8Bit)->Unit(benchmark::kMillisecond);

void BM_TextExtentGuo(benchmark::State& state) {
  const TLogFont lf = LargeChineseFont();
  for (auto _ : state) benchmark::DoNotOptimize(TextExtentW(lf, u"国"));
}
// Without a unit the measured extent is reported in nanoseconds.
BENCHMARK(BM_TextExtentGuo);

}  // namespace
