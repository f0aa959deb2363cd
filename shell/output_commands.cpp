#include "output_commands.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/bitmap.h"
#include "platform/bmp_io.h"
#include "widgets/bitmap_image.h"

namespace {

ModalRunner& Runner() {
  static ModalRunner runner;
  return runner;
}

[[noreturn]] void CannotCreate(const std::string& path, const std::string& reason) {
  throw EFileError("Cannot create file \"" + path + "\". " + reason);
}

void RefuseEmpty(const TBitmap& bitmap, const std::string& path) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) CannotCreate(path, "The picture is empty.");
}

// Smallest opacity, in 1/255 steps rounded up, with which a colour over the
// background can show channel value p: rounding up keeps the un-mixed colour
// inside 0..255, so mixing it back gives p again within rounding.
int ChannelAlpha(int p, int bg) {
  if (p > bg) return ((p - bg) * 255 + (255 - bg) - 1) / (255 - bg);
  if (p < bg) return ((bg - p) * 255 + bg - 1) / bg;
  return 0;
}

int Unmix(int p, int bg, int alpha) {
  // bg + (p - bg) * 255 / alpha, rounded to nearest.
  const int d = (p - bg) * 255;
  const int q = d >= 0 ? (d + alpha / 2) / alpha : -((-d + alpha / 2) / alpha);
  return std::clamp(bg + q, 0, 255);
}

}  // namespace

// --- The printed page ----------------------------------------------------------

QPointF PrintPlacement(double W, double H) {
  // Centred in the printable area, which is where positions are measured
  // from. (Centring on the whole page while measuring from the printable
  // corner would put the picture one margin right of and below the middle.)
  const double left = W < kPrintableWidth ? (kPrintableWidth - W) / 2 : 0;
  const double top = H < kPrintableHeight ? (kPrintableHeight - H) / 2 : 0;
  return {left, top};
}

void SetUpPrintPage(QPrinter& printer) {
  printer.setFullPage(false);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(kPrintMarginMm, kPrintMarginMm, kPrintMarginMm, kPrintMarginMm),
                                    QPageLayout::Millimeter));
}

void PaintPrintPage(QPainter& painter, double dotsPerInch, const QImage& picture) {
  if (picture.isNull()) return;
  painter.save();
  painter.scale(dotsPerInch / 96.0, dotsPerInch / 96.0);
  // Pixels print as crisp squares: no smoothing when they are enlarged.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(PrintPlacement(picture.width(), picture.height()), QSizeF(picture.size())), picture);
  painter.restore();
}

void PrintPicture(QPrinter& printer, const QImage& picture) {
  SetUpPrintPage(printer);
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("Cannot start printing: the printer is not available.");
  PaintPrintPage(painter, printer.resolution(), picture);
  if (!painter.end()) throw std::runtime_error("Printing failed.");
}

void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

int ShowPrintPreview(QWidget* parent, const QImage& picture) {
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrintPage(printer);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowModality(Qt::ApplicationModal);
  const QImage page = picture.copy();
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&page](QPrinter* target) {
    // The preview paints into its own printer: the page layout set above is
    // kept, only the drawing is done here.
    QPainter painter;
    if (painter.begin(target)) PaintPrintPage(painter, target->resolution(), page);
  });
  if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
    view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view->setZoomFactor(1.0);
  }
  const ModalRunner& run = Runner();
  return run ? run(dialog) : dialog.exec();
}

// --- Pictures and files ---------------------------------------------------------

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return path;  // a folder: the write reports it
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return path + "." + extension;
  if (dot == name.size() - 1) return path + extension;
  return path;
}

QImage ColorToAlpha(const QImage& image, TRGB background) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  QImage out(rgb.size(), QImage::Format_ARGB32);
  const int br = background.r, bgc = background.g, bb = background.b;
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* in = rgb.constScanLine(y);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < rgb.width(); ++x, in += 3) {
      const int r = in[0], g = in[1], b = in[2];
      const int a = std::max({ChannelAlpha(r, br), ChannelAlpha(g, bgc), ChannelAlpha(b, bb)});
      line[x] = a == 0 ? qRgba(0, 0, 0, 0) : qRgba(Unmix(r, br, a), Unmix(g, bgc, a), Unmix(b, bb, a), a);
    }
  }
  return out;
}

std::string ExportBmp(const TBitmap& bitmap, const std::string& path) {
  const std::string target = WithDefaultExtension(path, "bmp");
  RefuseEmpty(bitmap, target);
  SaveBmp24File(bitmap, target);
  return target;
}

std::string ExportPng(const TBitmap& bitmap, const std::string& path, bool transparent, TColor backColor) {
  const std::string target = WithDefaultExtension(path, "png");
  RefuseEmpty(bitmap, target);
  QImage image = BitmapToImage(bitmap);
  if (transparent) image = ColorToAlpha(image, ColorToRGB(backColor));
  // QSaveFile writes a temporary file beside the target, flushes it to disk
  // and renames it over the target only when everything was written.
  QSaveFile file(QString::fromStdString(target));
  if (!file.open(QIODevice::WriteOnly)) CannotCreate(target, file.errorString().toStdString());
  if (!image.save(&file, "PNG")) {
    const std::string reason = file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                                    : std::string("The picture could not be encoded.");
    file.cancelWriting();
    CannotCreate(target, reason);
  }
  if (!file.commit()) CannotCreate(target, file.errorString().toStdString());
  return target;
}

void CopyToClipboard(const TBitmap& bitmap) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw std::runtime_error("Cannot open clipboard");
  clipboard->setImage(BitmapToImage(bitmap));
}
