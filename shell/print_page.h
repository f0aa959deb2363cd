#pragma once
// The symbol on a page: printed through the print preview and written as a
// PDF, each time rendered for the device it lands on instead of enlarging
// the screen's pixels. Its size is the user's choice - its size on screen
// (one picture pixel = 1/96 inch), the page's printable area (fit to page)
// or a height in millimetres - and it is centred in the printable area
// inside 10 mm margins (output_commands.h).

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

// How large the symbol prints.
enum class TPrintSizing { ScreenSize, FitToPage, Height };
struct TPrintSize {
  TPrintSizing Sizing = TPrintSizing::ScreenSize;
  double HeightMm = 50;  // the picture's height for Height
};

// The symbol as printing sees it: its picture's size on screen and a
// function that renders that picture at a scale (label_picture.h); the
// function may raise (a cancelled rendering).
struct TPrintSymbol {
  QSize ScreenSize;
  std::function<QImage(double Scale)> Render;
};

// Highest resolution the symbol is rendered at; a finer device gets that
// picture enlarged smoothly. (The finest printers would need pictures of
// several hundred megabytes for a page.)
constexpr double kMaxPrintDotsPerInch = 600;

// The printed size of the picture in page units (1/96 inch) within a
// printable area of `area` units: the screen size, the largest size with
// its proportions that fits the area, or HeightMm high.
QSizeF PrintedSize(QSize screen, const TPrintSize& size, QSizeF area);
// The scale of the picture for a device of dotsPerInch (at most
// kMaxPrintDotsPerInch): the printed height in its pixels over the screen
// height.
double PrintScale(QSize screen, QSizeF printed, double dotsPerInch);
// The printable area of a page layout in page units.
QSizeF PrintableArea(const QPageLayout& layout);

// The symbol on one page: renders it once per scale and keeps the picture.
class TPrintJob {
 public:
  TPrintJob(TPrintSymbol symbol, QSizeF printableArea);
  TPrintSize Size;

  // The printed size (page units) for the current Size.
  QSizeF Printed() const;
  // The picture for a device of dotsPerInch, rendered when the scale is not
  // the one kept; raises what the rendering raises.
  const QImage& Picture(double dotsPerInch);
  // Paints the symbol centred in the printable area onto a painter whose
  // origin is the printable area's top-left corner on a device of
  // dotsPerInch, pixel for pixel where the device's resolution is the
  // picture's. Raises what the rendering raises.
  void Paint(QPainter& painter, double dotsPerInch);

 private:
  TPrintSymbol symbol_;
  QSizeF area_;
  double scale_ = 0;
  QImage picture_;
};

// Paints the job's page into target: the symbol is rendered for target's
// resolution before the page is begun, so a rendering the user stops
// prints nothing (no page, no print job). False when the rendering was
// stopped or the printer could not start or finish the page; raises what
// else the rendering raises.
bool PaintPrintPage(QPrinter& target, TPrintJob& job);

// Sets up printer (A4 portrait, 10 mm margins) and prints the symbol at
// size on one page. Raises std::runtime_error when the printer cannot be
// started and what the rendering raises (before any page is begun).
void PrintSymbol(QPrinter& printer, const TPrintSymbol& symbol, const TPrintSize& size);

// The modal print preview at 100 % zoom. Its tool bar adds the size
// choices "Screen size", "Fit to page" and "Size" (combo box cbPrintSize)
// with the height in millimetres for "Size" (sePrintHeight); the page it
// shows is the page that prints. Returns the dialog's result.
int ShowPrintPreview(QWidget* parent, const TPrintSymbol& symbol);

// A PDF page with the symbol.
struct TPdfPage {
  QPageSize::PageSizeId PageSize = QPageSize::A4;
  QPageLayout::Orientation Orientation = QPageLayout::Portrait;
  TPrintSize Size{TPrintSizing::FitToPage, 50};
};
// Resolution the PDF's picture is rendered at.
constexpr double kPdfDotsPerInch = 600;
// The bytes of a one-page PDF (10 mm margins) with the symbol at page.Size,
// rendered at kPdfDotsPerInch and embedded losslessly, centred in the
// printable area; the document's title is `title`. Raises what the
// rendering raises, std::runtime_error when the PDF cannot be made.
std::vector<std::uint8_t> SymbolPdf(const TPdfPage& page, const TPrintSymbol& symbol, const QString& title);
