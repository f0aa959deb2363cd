// The label's rendering of "国" at character height 280 (aqHigh) against the
// same picture drawn with Qt's raster painter, in one run:
//   BM_LabelRender/full_effect:0|1  our label, effects off / full effect
//                                   (shadow blur 88 at (8, 1), gradient, blur 50,
//                                   alpha 80), as in bench_label.cpp;
//   BM_QtPlain                      QPainter::drawText, black on white, RGB32,
//                                   at the size of our effects-off picture;
//   BM_QtStack                      a QGraphicsScene rendered into an
//                                   ARGB32_Premultiplied QImage over white: the
//                                   glyph as a QGraphicsPathItem filled with a
//                                   left-to-right white-to-black QLinearGradient,
//                                   opacity 0.8, QGraphicsBlurEffect; inside a
//                                   group with a QGraphicsDropShadowEffect
//                                   (offset (8, 1), 0x444444 at 70 %), at the
//                                   size of our full-effect picture;
//   BM_QtPart/part:N                parts of BM_QtStack, to see where Qt's time
//                                   goes.
// Both blur radii were chosen so that Qt's blur spreads a shape about as far
// as ours: our blur mixes the pixel toward its 5 x 5 box average by the blur
// amount, a per-axis standard deviation of sqrt(2 x amount) px (1.33 px at 88,
// 1.00 px at 50). Measured on a 21 x 21 square, Qt 6.4's drop shadow at blur
// radius 4.5 spreads 1.29 px and its blur effect (performance hint) at radius
// 1.5 spreads 0.88 px.
//
// Qt's raster engine hands parts of its fills to its thread pool, so every
// benchmark here measures the CPU time of the whole process (all threads);
// "Time" is wall-clock time.
//
// Qt needs an application object (offscreen platform), so this program has
// its own main. --png_dir=DIR writes the four pictures as PNG files to DIR.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "label.h"
#include "label_scene.h"

namespace {

// --- Our label (as in bench_label.cpp) -----------------------------------------

void BM_LabelRender(benchmark::State& state) {
  LabelScene scene(state.range(0) != 0);
  for (auto _ : state) {
    scene.label.DrawToBitmap();
    benchmark::DoNotOptimize(scene.label.Bitmap().ScanLine(0));
  }
  state.counters["width"] = scene.label.Bitmap().Width();
  state.counters["height"] = scene.label.Bitmap().Height();
}
BENCHMARK(BM_LabelRender)
    ->ArgName("full_effect")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// --- The same pictures with Qt ---------------------------------------------------

constexpr int kShadowDX = 8, kShadowDY = 1;
constexpr qreal kShadowBlurRadius = 4.5;  // ~ our shadow blur 88
constexpr qreal kTextBlurRadius = 1.5;    // ~ our blur 50
constexpr qreal kOpacity = 0.8;           // alpha 80
const QString kGuoQ = QString(QChar(0x56FD));

// The picture sizes, read from our label's own renderings.
struct Sizes {
  QSize plain, full;
};
const Sizes& PictureSizes() {
  static const Sizes sizes = [] {
    LabelScene off(false), full(true);
    return Sizes{QSize(off.label.Bitmap().Width(), off.label.Bitmap().Height()),
                 QSize(full.label.Bitmap().Width(), full.label.Bitmap().Height())};
  }();
  return sizes;
}

QFont GuoFont() {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(280);
  return font;
}

// The glyph outline with its cell's top-left at (0, 0).
QPainterPath GuoPath() {
  const QFont font = GuoFont();
  QPainterPath path;
  path.addText(QPointF(0, QFontMetricsF(font).ascent()), font, kGuoQ);
  return path;
}

// (a) Effects off: what a Qt user writes to draw black text on white.
void RenderPlain(QImage& image) {
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QFont font = GuoFont();
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QPointF(0, QFontMetricsF(font).ascent()), kGuoQ);
}

// A path item that counts its paints, to check the effects' source caches
// are refreshed on every rendering (one paint per rendering).
class CountingPathItem : public QGraphicsPathItem {
 public:
  using QGraphicsPathItem::QGraphicsPathItem;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
    ++paints;
    QGraphicsPathItem::paint(painter, option, widget);
  }
  std::int64_t paints = 0;
};

// (b) The full stack as a graphics scene. `shadow` / `blur` switch the two
// effects (both on for the full stack).
struct QtStack {
  QtStack(bool shadow, bool blur) : image(PictureSizes().full, QImage::Format_ARGB32_Premultiplied) {
    const QSize size = PictureSizes().full;
    scene.setSceneRect(0, 0, size.width(), size.height());
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);

    text = new CountingPathItem(GuoPath());
    QLinearGradient gradient(0, 0, PictureSizes().plain.width(), 0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::black);
    text->setBrush(gradient);
    text->setPen(Qt::NoPen);
    text->setOpacity(kOpacity);
    if (blur) {
      auto* fx = new QGraphicsBlurEffect;
      fx->setBlurRadius(kTextBlurRadius);
      text->setGraphicsEffect(fx);
    }
    group = new QGraphicsItemGroup;
    group->addToGroup(text);
    if (shadow) {
      auto* fx = new QGraphicsDropShadowEffect;
      fx->setOffset(kShadowDX, kShadowDY);
      fx->setColor(QColor(0x44, 0x44, 0x44, qRound(0.7 * 255)));
      fx->setBlurRadius(kShadowBlurRadius);
      group->setGraphicsEffect(fx);
    }
    scene.addItem(group);
  }

  void Render() {
    text->update();  // throws away the effects' cached source pixmaps
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(image.size()));
    scene.render(&p, r, r);
  }

  QGraphicsScene scene;
  CountingPathItem* text = nullptr;
  QGraphicsItemGroup* group = nullptr;
  QImage image;
};

void BM_QtPlain(benchmark::State& state) {
  QImage image(PictureSizes().plain, QImage::Format_RGB32);
  for (auto _ : state) {
    RenderPlain(image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["width"] = image.width();
  state.counters["height"] = image.height();
}
BENCHMARK(BM_QtPlain)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_QtStack(benchmark::State& state) {
  QtStack stack(true, true);
  stack.Render();
  const std::int64_t before = stack.text->paints;
  for (auto _ : state) {
    stack.Render();
    benchmark::DoNotOptimize(stack.image.constBits());
  }
  state.counters["width"] = stack.image.width();
  state.counters["height"] = stack.image.height();
  state.counters["paints_per_render"] =
      static_cast<double>(stack.text->paints - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_QtStack)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Parts of the full stack.
enum QtPart { kFillOnly, kPathOnlyScene, kBlurOnly, kShadowOnly, kStackCached };

void BM_QtPart(benchmark::State& state) {
  const auto part = static_cast<QtPart>(state.range(0));
  if (part == kFillOnly) {
    // Background plus the gradient-filled glyph at 0.8 through a plain QPainter.
    QImage image(PictureSizes().full, QImage::Format_ARGB32_Premultiplied);
    const QPainterPath path = GuoPath();
    QLinearGradient gradient(0, 0, PictureSizes().plain.width(), 0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::black);
    for (auto _ : state) {
      image.fill(Qt::white);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setOpacity(kOpacity);
      p.fillPath(path, gradient);
      p.end();
      benchmark::DoNotOptimize(image.constBits());
    }
    return;
  }
  const bool shadow = part == kShadowOnly || part == kStackCached;
  const bool blur = part == kBlurOnly || part == kStackCached;
  QtStack stack(shadow, blur);
  stack.Render();
  for (auto _ : state) {
    if (part == kStackCached) {
      // No update(): the effects reuse their cached source pixmaps.
      stack.image.fill(Qt::white);
      QPainter p(&stack.image);
      p.setRenderHint(QPainter::Antialiasing);
      const QRectF r(QPointF(0, 0), QSizeF(stack.image.size()));
      stack.scene.render(&p, r, r);
    } else {
      stack.Render();
    }
    benchmark::DoNotOptimize(stack.image.constBits());
  }
}
BENCHMARK(BM_QtPart)
    ->ArgName("part")
    ->Arg(kFillOnly)
    ->Arg(kPathOnlyScene)
    ->Arg(kBlurOnly)
    ->Arg(kShadowOnly)
    ->Arg(kStackCached)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// --- Pictures for a visual check ---------------------------------------------------

QImage LabelPicture(bool full) {
  LabelScene scene(full);
  const TBitmap& bmp = scene.label.Bitmap();
  QImage image(bmp.Width(), bmp.Height(), QImage::Format_RGB32);
  // 24-bit rows of blue, green, red.
  for (int y = 0; y < bmp.Height(); ++y) {
    const auto* src = static_cast<const std::uint8_t*>(bmp.ScanLine(y));
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bmp.Width(); ++x) dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
  }
  return image;
}

void SavePictures(const std::string& dir) {
  const QString d = QString::fromStdString(dir) + QLatin1Char('/');
  LabelPicture(false).save(d + QStringLiteral("velmora_plain.png"));
  LabelPicture(true).save(d + QStringLiteral("velmora_full.png"));
  QImage plain(PictureSizes().plain, QImage::Format_RGB32);
  RenderPlain(plain);
  plain.save(d + QStringLiteral("qt_plain.png"));
  QtStack stack(true, true);
  stack.Render();
  stack.image.save(d + QStringLiteral("qt_full.png"));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  // Take out --png_dir=DIR before Google Benchmark reads the arguments.
  std::string pngDir;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--png_dir=", 10) == 0)
      pngDir = argv[i] + 10;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());

  const QFontInfo info(GuoFont());
  std::fprintf(stderr, "Qt font: %s, pixel size %d; pictures %dx%d (off), %dx%d (full)\n",
               info.family().toUtf8().constData(), info.pixelSize(), PictureSizes().plain.width(),
               PictureSizes().plain.height(), PictureSizes().full.width(), PictureSizes().full.height());
  if (!pngDir.empty()) SavePictures(pngDir);

  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
