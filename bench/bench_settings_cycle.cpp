// One user change through the whole settings cycle (a spin edit of the
// panel, the scripts, the label rendered) at character height 280 with every
// effect on, against one rendering of the label alone. Reports renderings
// per change (the goal is exactly one) and the cycle's cost per rendering.
// Also a new symbol committed in the symbol field up to the label's new
// picture (the style thumbnails follow later, in the event loop, and are not
// part of it), and one thumbnail's preview made for a new symbol.

#include "script_host.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

#include "widgets/fx_label_widget.h"
#include "main_window.h"

namespace {

TfrmTavix* g_window = nullptr;

template <typename T>
T* Find(const char* name) {
  return g_window->findChild<T*>(QString::fromLatin1(name));
}

void EveryEffectOn() {
  Find<QSpinBox>("seFontSize")->setValue(280);
  for (const char* name : {"cbShadow", "cbGradual", "cbOutline"}) Find<QCheckBox>(name)->setChecked(true);
  Find<QSpinBox>("seShadowBlur")->setValue(30);
  Find<QSpinBox>("seShadowAlpha")->setValue(60);
  Find<QSpinBox>("seBlur")->setValue(2);
  Find<QSpinBox>("seAlpha")->setValue(90);
  Find<QSpinBox>("seAngle")->setValue(15);
  Find<QSpinBox>("seSpray")->setValue(3);
}

void BM_OneRendering(benchmark::State& state) {
  TFxLabel& label = g_window->FxLabel()->Label();
  for (auto _ : state) label.Redraw();
}
BENCHMARK(BM_OneRendering)->Unit(benchmark::kMillisecond);

void BM_SettingsCycle(benchmark::State& state) {
  TFxLabel& label = g_window->FxLabel()->Label();
  auto* noise = Find<QSpinBox>("seNoise");
  const std::int64_t renders = label.RenderCount();
  std::int64_t changes = 0;
  for (auto _ : state) {
    noise->setValue(noise->value() == 10 ? 11 : 10);
    ++changes;
  }
  state.counters["renders_per_change"] = double(label.RenderCount() - renders) / double(changes);
}
BENCHMARK(BM_SettingsCycle)->Unit(benchmark::kMillisecond);

void BM_SymbolField(benchmark::State& state) {
  TFxLabel& label = g_window->FxLabel()->Label();
  QLineEdit* field = g_window->SymbolField();
  const std::int64_t renders = label.RenderCount();
  std::int64_t changes = 0;
  for (auto _ : state) {
    // Two symbols of the same size: the field's text, then Enter.
    field->setText(field->text() == QStringLiteral("永") ? QStringLiteral("国") : QStringLiteral("永"));
    g_window->edSymbolApply();
    ++changes;
  }
  state.counters["renders_per_change"] = double(label.RenderCount() - renders) / double(changes);
}
BENCHMARK(BM_SymbolField)->Unit(benchmark::kMillisecond);

void BM_StylePreview(benchmark::State& state) {
  // A symbol never shown before each time, so that the scripts render it.
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_window->FxLabel()->SetCaption(std::u16string(1, static_cast<char16_t>(0x4E00 + (n++ % 20000))));
    state.ResumeTiming();
    g_window->Scripts()->Evaluate("FontManager.GetPreviewFilname(0)");
  }
}
BENCHMARK(BM_StylePreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const QString build = QStringLiteral(VELMORA_BINARY_DIR "/shell/");
  for (const char* script : {"crypto.py", "gui.py"})
    QFile::copy(build + QLatin1String(script), folder.filePath(QLatin1String(script)));
  QFile::link(build + QStringLiteral("data"), folder.filePath(QStringLiteral("data")));
  QFile::link(build + QStringLiteral("Libs"), folder.filePath(QStringLiteral("Libs")));
  TfrmTavixOptions options;
  options.programPath = (folder.path() + QStringLiteral("/velmora")).toStdString();
  options.showError = [](const QString& text) { fprintf(stderr, "error: %s\n", text.toUtf8().constData()); };
  g_window = new TfrmTavix(nullptr, options);
  if (!g_window->Started()) return 1;
  EveryEffectOn();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_window;
  return 0;
}
