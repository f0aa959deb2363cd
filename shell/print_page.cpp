/*
 * Sizes, renders and places the symbol on a printed or PDF page. PrintedSize turns the chosen
 * sizing into page units, PrintScale turns that into a render scale for the device, and TPrintJob
 * keeps the picture rendered for the last scale, so painting again at one resolution renders only
 * once. PrintSymbol, the preview's page handler and SymbolPdf each render before they begin their
 * painter, so a raised or cancelled rendering never starts a page. The preview's size controls
 * change the job's Size and ask the preview to repaint, which goes back through PaintPrintPage.
 */
#include "print_page.h"

#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "output_commands.h"
#include "render_progress.h"

namespace {

constexpr double kUnitsPerInch = 96;
// Page layouts give their rectangles in points, and 96/72 turns those into page units.
constexpr double kPointsPerInch = 72;

}  // namespace

QSizeF PrintedSize(QSize screen, const TPrintSize& size, QSizeF area) {
  const double w = screen.width(), h = screen.height();
  if (w <= 0 || h <= 0) return QSizeF(0, 0);
  switch (size.Sizing) {
    case TPrintSizing::FitToPage: {
      // Example: a 200 x 100 screen picture in A4's printable area of about 718 x 1047 units gives
      // s = min(3.59, 10.47) = 3.59, so it prints at about 718 x 359.
      const double s = std::min(area.width() / w, area.height() / h);
      return QSizeF(w * s, h * s);
    }
    case TPrintSizing::Height: {
      // Example: HeightMm 50 gives about 189 units; a 200 x 100 screen picture then prints about
      // 378 wide. A negative height is clamped to 0, which gives a zero size.
      const double height = std::max(size.HeightMm, 0.0) * kPrintUnitsPerMm;
      return QSizeF(w * height / h, height);
    }
    // ScreenSize, and any other value, prints one screen pixel per page unit.
    default:
      return QSizeF(w, h);
  }
}

double PrintScale(QSize screen, QSizeF printed, double dotsPerInch) {
  if (screen.height() <= 0) return 1;
  const double dpi = std::min(dotsPerInch, kMaxPrintDotsPerInch);
  // Example: 359 units high on a 1200 dpi device, which is capped to 600, with a 100-pixel screen
  // height gives 359 * 600 / 96 / 100 = 22.4.
  return printed.height() * dpi / kUnitsPerInch / screen.height();
}

QSizeF PrintableArea(const QPageLayout& layout) {
  return layout.paintRect(QPageLayout::Point).size() * (kUnitsPerInch / kPointsPerInch);
}

TPrintJob::TPrintJob(TPrintSymbol symbol, QSizeF printableArea) : symbol_(std::move(symbol)), area_(printableArea) {}

QSizeF TPrintJob::Printed() const { return PrintedSize(symbol_.ScreenSize, Size, area_); }

const QImage& TPrintJob::Picture(double dotsPerInch) {
  const double scale = PrintScale(symbol_.ScreenSize, Printed(), dotsPerInch);
  // A new scale comes from a changed Size or a device of another resolution; a null picture means
  // nothing has been rendered yet, or the last attempt gave nothing.
  if (scale != scale_ || picture_.isNull()) {
    picture_ = QImage();  // the old picture goes before the new one comes
    // If Render raises, the job is left with a null picture and scale 0, so the next call renders
    // again.
    scale_ = 0;
    // A zero scale or a missing Render leaves the picture null, and Paint then draws nothing.
    if (scale > 0 && symbol_.Render) picture_ = symbol_.Render(scale);
    scale_ = scale;
  }
  return picture_;
}

void TPrintJob::Paint(QPainter& painter, double dotsPerInch) {
  const QImage& picture = Picture(dotsPerInch);
  if (picture.isNull() || dotsPerInch <= 0) return;
  // The picture's own pixels at the resolution it was rendered for, its
  // corner on a whole device pixel: one picture pixel per device pixel
  // where the device is that fine.
  const double rendered = std::min(dotsPerInch, kMaxPrintDotsPerInch);
  const double toDevice = dotsPerInch / kUnitsPerInch;
  // The picture's pixels are converted back to page units at the resolution they were rendered
  // for. Example: 2244 pixels at 600 dpi gives 359 units.
  const QSizeF size = QSizeF(picture.size()) * (kUnitsPerInch / rendered);
  QPointF at = PlacementIn(area_, size.width(), size.height());
  // Example at 300 dpi: toDevice is 3.125, so x = 10.1 units is 31.56 device pixels, rounded to
  // 32, which is 10.24 units.
  at = QPointF(std::round(at.x() * toDevice), std::round(at.y() * toDevice)) / toDevice;
  painter.save();
  painter.scale(toDevice, toDevice);
  // Smoothing is on only when the device is finer than 600 dpi and the picture is enlarged. At
  // equal resolution the pixels map one to one.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, rendered != dotsPerInch);
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  painter.drawImage(QRectF(at, size), picture);
  painter.restore();
}

bool PaintPrintPage(QPrinter& target, TPrintJob& job) {
  const double dotsPerInch = target.resolution();
  try {
    job.Picture(dotsPerInch);
  } catch (const ERenderCancelled&) {
    return false;
  }
  QPainter painter;
  if (!painter.begin(&target)) return false;
  job.Paint(painter, dotsPerInch);
  // False when the printer could not finish the page.
  return painter.end();
}

void PrintSymbol(QPrinter& printer, const TPrintSymbol& symbol, const TPrintSize& size) {
  SetUpPrintPage(printer);
  TPrintJob job(symbol, PrintableArea(printer.pageLayout()));
  job.Size = size;
  // A rendering that raises does so before the painter begins, so no print job starts. Paint then
  // reuses the kept picture, because the resolution is the same.
  job.Picture(printer.resolution());  // rendered before the job starts
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("Cannot start printing: the printer is not available.");
  job.Paint(painter, printer.resolution());
  if (!painter.end()) throw std::runtime_error("Printing failed.");
}

int ShowPrintPreview(QWidget* parent, const TPrintSymbol& symbol) {
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrintPage(printer);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowModality(Qt::ApplicationModal);
  TPrintJob job(symbol, PrintableArea(printer.pageLayout()));
  // The preview and the print button both get the page from here; a
  // rendering stopped by the user gives no page, so nothing is printed.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&job](QPrinter* target) { PaintPrintPage(*target, job); });
  // Without the preview widget the zoom stays at the dialog's default.
  auto* view = dialog.findChild<QPrintPreviewWidget*>();
  if (view) {
    view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view->setZoomFactor(1.0);
  }

  // The size choices, on a bar of their own under the dialog's tools (at
  // the end of those they would often sit behind its overflow button).
  QToolBar* bar = dialog.findChild<QToolBar*>();
  // When the dialog's tool bar sits in a main window, a second bar is added below it after a
  // break. Otherwise the controls go after a separator on the bar itself. With no bar at all there
  // are no size controls.
  if (auto* window = bar ? qobject_cast<QMainWindow*>(bar->parentWidget()) : nullptr) {
    bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("tbPrintSize"));
    window->addToolBarBreak();
    window->addToolBar(bar);
  } else if (bar) {
    bar->addSeparator();
  }
  if (bar) {
    auto* sizing = new QComboBox(bar);
    sizing->setObjectName(QStringLiteral("cbPrintSize"));
    sizing->addItems({QObject::tr("Screen size"), QObject::tr("Fit to page"), QObject::tr("Size")});
    sizing->setToolTip(QObject::tr("How large the symbol prints"));
    auto* height = new QDoubleSpinBox(bar);
    height->setObjectName(QStringLiteral("sePrintHeight"));
    height->setDecimals(1);
    // The upper limit is the printable height in millimetres, floored to one decimal: 277.0 for A4
    // with 10 mm margins.
    height->setRange(1, std::floor(PrintableArea(printer.pageLayout()).height() / kPrintUnitsPerMm * 10) / 10);
    height->setSuffix(QObject::tr(" mm"));
    // This starts at the screen height in millimetres: a 100-pixel picture gives about 26.5. The
    // range raises any value below 1 to 1.
    height->setValue(symbol.ScreenSize.height() / kPrintUnitsPerMm);
    height->setToolTip(QObject::tr("Height of the printed picture"));
    height->setEnabled(false);
    auto* caption = new QLabel(QObject::tr("Print size:") + QLatin1Char(' '), bar);
    caption->setBuddy(sizing);
    bar->addWidget(caption);
    bar->addWidget(sizing);
    bar->addWidget(height);
    auto apply = [&job, sizing, height, view] {
      // The combo box's item order must match the enum order ScreenSize, FitToPage, Height.
      job.Size.Sizing = static_cast<TPrintSizing>(sizing->currentIndex());
      job.Size.HeightMm = height->value();
      height->setEnabled(job.Size.Sizing == TPrintSizing::Height);
      // The repaint goes back through paintRequested, so the page shown is painted with the new
      // Size.
      if (view) view->updatePreview();
    };
    QObject::connect(sizing, &QComboBox::currentIndexChanged, &dialog, apply);
    QObject::connect(height, &QDoubleSpinBox::valueChanged, &dialog, apply);
  }
  return RunModal(dialog);
}

std::vector<std::uint8_t> SymbolPdf(const TPdfPage& page, const TPrintSymbol& symbol, const QString& title) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // The writer's resolution equals the render resolution, so the picture is drawn pixel for
    // pixel.
    writer.setResolution(static_cast<int>(kPdfDotsPerInch));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Velmora"));
    const QPageLayout layout(QPageSize(page.PageSize), page.Orientation,
                             QMarginsF(kPrintMarginMm, kPrintMarginMm, kPrintMarginMm, kPrintMarginMm),
                             QPageLayout::Millimeter);
    if (!writer.setPageLayout(layout)) throw std::runtime_error("Cannot lay out the PDF page.");
    // The job's area comes from this PDF layout and not from the A4 print page, so other page
    // sizes and orientations centre correctly.
    TPrintJob job(symbol, PrintableArea(layout));
    job.Size = page.Size;
    // Rendered first: a stopped rendering leaves no half-made document.
    job.Picture(kPdfDotsPerInch);
    QPainter painter;
    if (!painter.begin(&writer)) throw std::runtime_error("Cannot make the PDF.");
    job.Paint(painter, kPdfDotsPerInch);
    if (!painter.end()) throw std::runtime_error("Cannot make the PDF.");
  }
  // The writer's block has closed by this point, so the buffer holds the whole document.
  const QByteArray& bytes = buffer.data();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
