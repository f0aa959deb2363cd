#include "output_commands.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/bitmap.h"
#include "platform/bmp_io.h"
#include "platform/png_io.h"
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

std::string ExportBmp(const TBitmap& bitmap, const std::string& path) {
  const std::string target = WithDefaultExtension(path, "bmp");
  RefuseEmpty(bitmap, target);
  SaveBmp24File(bitmap, target);
  return target;
}

std::string ExportPng(const TBitmap& picture, const std::string& path) {
  const std::string target = WithDefaultExtension(path, "png");
  RefuseEmpty(picture, target);
  SavePngFile(picture, target);
  return target;
}

void CopyToClipboard(const TBitmap& bitmap, const TBitmap* transparent) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw std::runtime_error("Cannot open clipboard");
  auto data = std::make_unique<QMimeData>();
  data->setImageData(BitmapToImage(bitmap));
  if (transparent && !transparent->Empty()) {
    const std::vector<std::uint8_t> png = EncodePng(*transparent);
    data->setData(QStringLiteral("image/png"), QByteArray(reinterpret_cast<const char*>(png.data()),
                                                          static_cast<qsizetype>(png.size())));
  }
  clipboard->setMimeData(data.release());  // the clipboard owns it
}
