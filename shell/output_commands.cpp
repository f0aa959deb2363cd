/*
 * Turns the finished picture into output: it centres and paints it on an A4 page with fixed
 * margins, writes it as BMP, PNG or TIFF under a name given a default extension, and puts it on
 * the clipboard. Each export refuses a picture with no width or height before anything is written,
 * and returns the path it actually used. Modal dialogs run through a replaceable runner that falls
 * back to the dialog's own exec.
 */
#include "output_commands.h"

#include <QBuffer>
#include <QClipboard>
#include <QImageWriter>
#include <QDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <cstring>
#include <span>
#include <memory>
#include <stdexcept>

#include "platform/bitmap.h"
#include "platform/bmp_io.h"
#include "platform/file_write.h"
#include "platform/png_io.h"
#include "widgets/bitmap_image.h"

namespace {

// A function-local static, built on first use and empty until SetModalRunner stores a runner, so
// RunModal then falls back to exec.
ModalRunner& Runner() {
  static ModalRunner runner;
  return runner;
}

void RefuseEmpty(const TBitmap& bitmap, const std::string& path) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) FailCreateFile(path, "The picture is empty.");
}

}  // namespace

// --- The printed page ----------------------------------------------------------

QPointF PrintPlacement(double W, double H) { return PlacementIn(QSizeF(kPrintableWidth, kPrintableHeight), W, H); }

QPointF PlacementIn(QSizeF area, double W, double H) {
  // Centred in the printable area, which is where positions are measured
  // from. (Centring on the whole page while measuring from the printable
  // corner would put the picture one margin right of and below the middle.)
  const double left = W < area.width() ? (area.width() - W) / 2 : 0;
  const double top = H < area.height() ? (area.height() - H) / 2 : 0;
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
  // Picture pixels are taken as 96 per inch, so at 600 dots per inch each pixel spans 6.25 printer
  // dots.
  painter.scale(dotsPerInch / 96.0, dotsPerInch / 96.0);
  // Pixels print as crisp squares: no smoothing when they are enlarged.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(PrintPlacement(picture.width(), picture.height()), QSizeF(picture.size())), picture);
  painter.restore();
}

void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

int RunModal(QDialog& dialog) {
  const ModalRunner& run = Runner();
  return run ? run(dialog) : dialog.exec();
}

// --- Pictures and files ---------------------------------------------------------

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only '/' separates folders, so a dot in a folder name is never taken as the file's extension.
  if (name.empty() || name == "." || name == "..") return path;  // a folder: the write reports it
  const std::size_t dot = name.find_last_of('.');
  // "logo" becomes "logo.png", and ".hidden" (its only dot leading the name) becomes
  // ".hidden.png".
  if (dot == std::string::npos || dot == 0) return path + "." + extension;
  // "logo." becomes "logo.png" without a second dot; a name with any other extension, such as
  // "logo.jpg", is kept as given.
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

std::string ExportPicture(const TBitmap& picture, TExportFormat format, const std::string& path, double dotsPerInch) {
  // Any format other than Bmp and Tiff is written as PNG, matching the default branch below.
  const char* extension = format == TExportFormat::Bmp ? "bmp" : format == TExportFormat::Tiff ? "tif" : "png";
  const std::string target = WithDefaultExtension(path, extension);
  RefuseEmpty(picture, target);
  switch (format) {
    case TExportFormat::Bmp:
      SaveBmp24File(picture, target);
      break;
    case TExportFormat::Tiff: {
      // Seen by Qt without a copy; its TIFF writer encodes into memory and
      // the file is written as every file here.
      QImage image = picture.PixelFormat() == pf24bit
                         ? BitmapView(picture)
                         : QImage(picture.ScanLine(0), picture.Width(), picture.Height(), picture.BytesPerLine(),
                                  QImage::Format_ARGB32);
      // A resolution of 300 dots per inch gives 300 / 0.0254 = 11811.02, rounded to 11811 per
      // metre.
      const int perMetre = static_cast<int>(std::lround(dotsPerInch / 0.0254));
      image.setDotsPerMeterX(perMetre);
      image.setDotsPerMeterY(perMetre);
      QBuffer buffer;
      buffer.open(QIODevice::WriteOnly);
      QImageWriter writer(&buffer, "tiff");
      writer.setCompression(1);  // lossless LZW
      // A failed encode reports against the target path and leaves no file, since nothing has been
      // written yet.
      if (!writer.write(image)) FailCreateFile(target, writer.errorString().toStdString());
      const QByteArray& bytes = buffer.data();
      WriteFileAtomic(target, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                        static_cast<std::size_t>(bytes.size())));
      break;
    }
    default:
      SavePngFile(picture, target, dotsPerInch);
      break;
  }
  return target;
}

void CopyToClipboard(const TBitmap& bitmap, const TBitmap* transparent) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw std::runtime_error("Cannot open clipboard");
  auto data = std::make_unique<QMimeData>();
  data->setImageData(BitmapToImage(bitmap));
  // The PNG copy keeps the alpha channel that the plain image format may lose; a null or empty
  // transparent picture adds nothing.
  if (transparent && !transparent->Empty()) {
    const std::vector<std::uint8_t> png = EncodePng(*transparent);
    data->setData(QStringLiteral("image/png"), QByteArray(reinterpret_cast<const char*>(png.data()),
                                                          static_cast<qsizetype>(png.size())));
  }
  clipboard->setMimeData(data.release());  // the clipboard owns it
}
