#pragma once
// Putting the rendered symbol out of the program: BMP and PNG files, the
// printed page's layout, and the clipboard. These work on the label's 24-bit
// picture, so what leaves the program is the symbol pixel for pixel as the
// user sees it; the transparent PNG and the clipboard's PNG use the label's
// transparent picture of it. Pictures at another size, printing and PDF
// render the symbol anew (export_image_dialog.h, print_page.h).
//
// File writes go through a temporary file in the target's folder that is
// renamed over the target, so a failed export leaves an existing file as it
// was; a link is written through, an existing file keeps its permission
// bits and a target that is not a regular file is refused (file_write.h).
// Failures raise EFileError "Cannot create file "<path>". <reason>".

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <string>

#include "platform/types.h"

class QDialog;
class QPainter;
class QPrinter;
class QWidget;
class TBitmap;

// --- The printed page ----------------------------------------------------------
// A4 portrait with 10 mm margins. Page coordinates are in units of 1/96 inch
// (one picture pixel prints as one unit), measured from the top-left corner
// of the printable area inside the margins.
constexpr double kPrintUnitsPerMm = 3.77953;
constexpr double kPrintPageWidth = 794;    // 210 mm, rounded to whole units
constexpr double kPrintPageHeight = 1123;  // 297 mm, rounded to whole units
constexpr double kPrintMarginMm = 10;
constexpr double kPrintMargin = kPrintMarginMm * kPrintUnitsPerMm;
constexpr double kPrintableWidth = kPrintPageWidth - 2 * kPrintMargin;
constexpr double kPrintableHeight = kPrintPageHeight - 2 * kPrintMargin;

// Top-left corner, in page units from the printable area's corner, of a
// W x H picture centred in the printable area. A picture as wide (high) as
// the printable area or wider (higher) starts at 0 on that axis and runs off
// the far edge; it is never scaled.
QPointF PrintPlacement(double W, double H);
// The same in a printable area of another size (other pages).
QPointF PlacementIn(QSizeF area, double W, double H);

// Sets up printer for the page above (A4 portrait, 10 mm margins).
void SetUpPrintPage(QPrinter& printer);
// Draws the picture at PrintPlacement onto a painter whose origin is the
// printable area's top-left corner on a device of dotsPerInch, one picture
// pixel per page unit.
void PaintPrintPage(QPainter& painter, double dotsPerInch, const QImage& picture);

// Runs a dialog modally and gives its result; by default QDialog::exec().
// Tests replace it so that nothing blocks.
using ModalRunner = std::function<int(QDialog&)>;
void SetModalRunner(ModalRunner runner);  // an empty runner restores exec()
int RunModal(QDialog& dialog);

// --- Pictures and files ---------------------------------------------------------

// path with "." + extension appended when its file name has no extension
// ("pic" -> "pic.bmp"; "pic.BMP", "a.b" unchanged; "pic." -> "pic.bmp").
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// Writes the bitmap as a 24-bit BMP to WithDefaultExtension(path, "bmp") and
// gives that path. An empty picture is refused.
std::string ExportBmp(const TBitmap& bitmap, const std::string& path);
// Writes the picture as a PNG to WithDefaultExtension(path, "png") and gives
// that path: a 24-bit bitmap opaque, a 32-bit one (TFxLabel's
// TransparentPicture) with its fourth byte as alpha. An empty picture is
// refused.
std::string ExportPng(const TBitmap& picture, const std::string& path);

// The picture files of File > "Export Image...".
enum class TExportFormat { Png, TransparentPng, Bmp, Tiff };
// Writes a rendered picture (24-bit; 32-bit with alpha for the transparent
// PNG) in format to WithDefaultExtension(path, "png", "bmp" or "tif") with
// its resolution (PNG pHYs, TIFF resolution tags; BMP keeps the format's
// standard values) and gives that path. An empty picture is refused.
std::string ExportPicture(const TBitmap& picture, TExportFormat format, const std::string& path, double dotsPerInch);

// Puts a copy of the bitmap on the clipboard as an image and, when
// transparent is a picture (32-bit with alpha), that picture as
// "image/png" beside it; programs that take PNG get the transparent one,
// the others the opaque one.
void CopyToClipboard(const TBitmap& bitmap, const TBitmap* transparent = nullptr);
