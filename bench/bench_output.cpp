// Output at any size: the reference stack ("国" with every effect on, see
// reference_stack.h) rendered by the label at character height 280, and its
// picture at character heights 280 to 6000 (the label at 280 rendered at
// scale height / 280), opaque and transparent, with the peak resident size
// of a process that renders it once. Run without arguments; the program
// runs itself with "--peak HEIGHT TRANSPARENT" for each peak.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "label_picture.h"
#include "reference_stack.h"

namespace {

constexpr int kBaseHeight = 280;
char selfPath[4096];

// The label's own rendering, as the window does it at each change.
void BM_ReferenceLabel280(benchmark::State& state) {
  TFxLabel label;
  ApplyReferenceStack(label, kBaseHeight);
  for (auto _ : state) {
    label.DrawToBitmap();
    benchmark::DoNotOptimize(label.Bitmap().ScanLine(0));
  }
  state.counters["width"] = label.Bitmap().Width();
  state.counters["height"] = label.Bitmap().Height();
}
BENCHMARK(BM_ReferenceLabel280)->Unit(benchmark::kMillisecond);

// Peak resident size in MB of a fresh process rendering the picture once.
double PeakMegabytes(int height, bool transparent) {
  const std::string command = std::string(selfPath) + " --peak " + std::to_string(height) + " " + (transparent ? "1" : "0");
  FILE* child = popen(command.c_str(), "r");
  if (!child) return -1;
  double megabytes = -1;
  if (std::fscanf(child, "%lf", &megabytes) != 1) megabytes = -1;
  pclose(child);
  return megabytes;
}

// The picture at a character height (args: height, transparent).
void BM_ReferencePicture(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  const bool transparent = state.range(1) != 0;
  TFxLabel label;
  ApplyReferenceStack(label, kBaseHeight);
  TLabelPictureOptions options{double(height) / kBaseHeight, transparent};
  std::int64_t pixels = 0;
  for (auto _ : state) {
    auto picture = RenderLabelPicture(label, options);
    pixels = std::int64_t{picture->Width()} * picture->Height();
    benchmark::DoNotOptimize(picture->ScanLine(0));
  }
  state.counters["Mpixels"] = pixels / 1e6;
  state.counters["peak_MB"] = PeakMegabytes(height, transparent);
}
BENCHMARK(BM_ReferencePicture)
    ->ArgNames({"height", "transparent"})
    ->ArgsProduct({{280, 1000, 2000, 4000, 6000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Child: renders once, prints the peak resident size in MB.
int Peak(int height, bool transparent) {
  TFxLabel label;
  ApplyReferenceStack(label, kBaseHeight);
  auto picture = RenderLabelPicture(label, TLabelPictureOptions{double(height) / kBaseHeight, transparent});
  benchmark::DoNotOptimize(picture->ScanLine(0));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.1f\n", usage.ru_maxrss / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) return Peak(std::atoi(argv[2]), std::atoi(argv[3]) != 0);
  const ssize_t length = readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
  if (length > 0) selfPath[length] = '\0';
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
