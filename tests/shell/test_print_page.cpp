// The symbol on a page: printed sizes, the page at two printer resolutions
// and the PDF, read back with the PDF tools (pdfinfo, pdfimages, pdftoppm).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "label_picture.h"
#include "output_commands.h"
#include "platform/file_write.h"
#include "print_page.h"
#include "qt_app.h"
#include "render_progress.h"
#include "widgets/bitmap_image.h"

namespace {

// "龙" with a shadow, 60 pixels high, as the printed symbol.
struct LabelSymbol {
  LabelSymbol() {
    label.IncludeState(csUpdating);
    ApplyMainLabelSettings(label);
    label.IncludeState(csUpdating);
    label.SetCaption(u"\u9F99");
    label.Font().SetHeight(-60);
    label.Font().SetColor(clBlack);
    label.Effect()->FontEffect()->Shadow()->SetEnabled(true);
    label.ExcludeState(csUpdating);
    label.Reset();
  }
  TPrintSymbol Symbol() {
    ++renders;
    return TPrintSymbol{QSize(label.Width(), label.Height()), [this](double scale) {
                          ++renderings;
                          return BitmapImage(RenderLabelPicture(label, {scale}));
                        }};
  }
  TFxLabel label;
  int renders = 0, renderings = 0;
};

const QSizeF kA4Area(kPrintableWidth, kPrintableHeight);

TEST(PrintedSize, ScreenSizeFitAndHeight) {
  struct Case {
    const char* name;
    TPrintSize size;
    QSize screen;
    double w, h;
  } cases[] = {
      {"screen", {TPrintSizing::ScreenSize, 0}, {133, 161}, 133, 161},
      {"fit narrow page", {TPrintSizing::FitToPage, 0}, {133, 161}, 718.4094, 718.4094 * 161 / 133},
      {"fit tall", {TPrintSizing::FitToPage, 0}, {100, 400}, 1047.4094 / 4, 1047.4094},
      {"fit wide", {TPrintSizing::FitToPage, 0}, {400, 100}, 718.4094, 718.4094 / 4},
      {"height 200 mm", {TPrintSizing::Height, 200}, {133, 161}, 755.906 * 133 / 161, 755.906},
  };
  for (const Case& c : cases) {
    const QSizeF size = PrintedSize(c.screen, c.size, kA4Area);
    EXPECT_NEAR(size.width(), c.w, 1e-3) << c.name;
    EXPECT_NEAR(size.height(), c.h, 1e-3) << c.name;
  }
  // Rendered for the device's pixels, at most at 600 dpi.
  EXPECT_DOUBLE_EQ(PrintScale({133, 161}, {133, 161}, 300), 300.0 / 96);
  EXPECT_DOUBLE_EQ(PrintScale({133, 161}, {133, 161}, 1200), 600.0 / 96);
}

// The box of the pixels darker than mid-grey.
QRect InkBox(const QImage& page) {
  QRect box;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

// The page of the preview at two printer resolutions: the symbol has the
// same physical size and place, its pixels scale with the resolution, and
// it is rendered once per resolution (sharp, not the screen's enlarged).
TEST(PrintPage, SameSymbolAtTwoPrinterResolutions) {
  TestApp();
  LabelSymbol symbol;
  const TPrintSize sizes[] = {{TPrintSizing::ScreenSize, 0}, {TPrintSizing::Height, 40}};
  for (const TPrintSize& size : sizes) {
    TPrintJob job(symbol.Symbol(), kA4Area);
    job.Size = size;
    QRectF inches[2];
    int index = 0;
    for (const double dpi : {150.0, 300.0}) {
      const double s = dpi / 96;
      QImage page(int(kPrintableWidth * s) + 1, int(kPrintableHeight * s) + 1, QImage::Format_RGB32);
      page.fill(Qt::white);
      {
        QPainter painter(&page);
        job.Paint(painter, dpi);
      }
      EXPECT_EQ(job.Picture(dpi).height(), std::lround(job.Printed().height() * s)) << dpi;
      const QRect box = InkBox(page);
      inches[index++] = QRectF(box.x() / dpi, box.y() / dpi, box.width() / dpi, box.height() / dpi);
    }
    EXPECT_NEAR(inches[0].x(), inches[1].x(), 0.02);
    EXPECT_NEAR(inches[0].y(), inches[1].y(), 0.02);
    EXPECT_NEAR(inches[0].width(), inches[1].width(), 0.02);
    EXPECT_NEAR(inches[0].height(), inches[1].height(), 0.02);
    EXPECT_NEAR(inches[0].center().y(), kPrintableHeight / 2 / 96, 0.1);
  }
  EXPECT_EQ(symbol.renderings, 4);
}

// Runs a tool, giving its standard output; the test fails when it is missing.
QString RunTool(const QString& program, const QStringList& arguments) {
  const QString path = QStandardPaths::findExecutable(program);
  EXPECT_FALSE(path.isEmpty()) << program.toStdString() << " is missing (poppler-utils, tools/install-deps.sh)";
  if (path.isEmpty()) return {};
  QProcess process;
  process.start(path, arguments);
  process.waitForFinished(60000);
  EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF: one page of the chosen size and orientation, the title, one
// picture at 600 dpi not compressed lossily, and the symbol in the middle
// of the printable area when the page is rasterised.
TEST(SymbolPdf, PageImageAndRasterisedCentre) {
  TestApp();
  LabelSymbol symbol;
  struct Case {
    const char* name;
    TPdfPage page;
    const char* pageSize;  // as pdfinfo gives it, in whole points
  } cases[] = {
      {"A4 portrait, 30 mm", {QPageSize::A4, QPageLayout::Portrait, {TPrintSizing::Height, 30}}, "595 x 842 pts"},
      {"Letter landscape, fitted", {QPageSize::Letter, QPageLayout::Landscape, {TPrintSizing::FitToPage, 0}},
       "792 x 612 pts"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& c : cases) {
    const QString pdf = dir.filePath("symbol.pdf");
    WriteFileAtomic(pdf.toStdString(), SymbolPdf(c.page, symbol.Symbol(), QStringLiteral("\u9F99")));

    const QString info = RunTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           \u9F99"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       ") + QLatin1String(c.pageSize)))
        << c.name << "\n"
        << info.toStdString();

    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const QStringList lines = RunTool("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << c.name;  // the heading, a rule and one picture
    const QStringList fields = lines[2].simplified().split(' ');
    ASSERT_GE(fields.size(), 14) << lines[2].toStdString();
    EXPECT_EQ(fields[2], "image") << c.name;
    EXPECT_NE(fields[8], "jpeg") << c.name;  // Flate, not DCT
    EXPECT_NEAR(fields[12].toDouble(), 600, 2) << c.name;
    EXPECT_NEAR(fields[13].toDouble(), 600, 2) << c.name;
    const QSizeF printed = PrintedSize(QSize(symbol.label.Width(), symbol.label.Height()), c.page.Size,
                                       PrintableArea(QPageLayout(QPageSize(c.page.PageSize), c.page.Orientation,
                                                                 QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter)));
    EXPECT_NEAR(fields[4].toDouble(), printed.height() * 600 / 96, 1.5) << c.name;

    // Rasterised at 40 dpi: ink around the middle of the printable area
    // (the page's middle, the margins being equal), none in the margins.
    RunTool("pdftoppm", {"-r", "40", "-png", "-singlefile", pdf, dir.filePath("page")});
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull()) << c.name;
    const QRect ink = InkBox(page);
    ASSERT_TRUE(ink.isValid()) << c.name;
    EXPECT_NEAR(ink.center().x(), page.width() / 2.0, page.width() * 0.06) << c.name;
    EXPECT_NEAR(ink.center().y(), page.height() / 2.0, page.height() * 0.06) << c.name;
    const double margin = 10 / 25.4 * 40;
    EXPECT_GE(ink.left(), margin - 1) << c.name;
    EXPECT_GE(ink.top(), margin - 1) << c.name;
  }
}

// The page sent to a printer (here one writing a PDF file): a rendering
// the user stops prints nothing, neither a page without the symbol nor an
// empty job; a rendering that completes prints one page with the symbol,
// rendered once.
TEST(PrintPage, StoppedRenderingPrintsNothing) {
  TestApp();
  LabelSymbol symbol;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const TPrintSymbol stopped{QSize(symbol.label.Width(), symbol.label.Height()),
                             [](double) -> QImage { throw ERenderCancelled(); }};
  const auto printer_to = [&dir](const QString& name) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(dir.filePath(name));
    return printer;
  };

  auto preview_printer = printer_to("stopped.pdf");
  TPrintJob stopped_job(stopped, kA4Area);
  EXPECT_FALSE(PaintPrintPage(*preview_printer, stopped_job));
  auto direct_printer = printer_to("stopped-direct.pdf");
  EXPECT_THROW(PrintSymbol(*direct_printer, stopped, {}), ERenderCancelled);
  preview_printer.reset();
  direct_printer.reset();
  EXPECT_FALSE(QFile::exists(dir.filePath("stopped.pdf")));
  EXPECT_FALSE(QFile::exists(dir.filePath("stopped-direct.pdf")));

  auto printer = printer_to("printed.pdf");
  TPrintJob job(symbol.Symbol(), kA4Area);
  EXPECT_TRUE(PaintPrintPage(*printer, job));
  printer.reset();
  EXPECT_EQ(symbol.renderings, 1);
  const QString info = RunTool("pdfinfo", {dir.filePath("printed.pdf")});
  EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
  RunTool("pdftoppm", {"-r", "20", "-png", "-singlefile", dir.filePath("printed.pdf"), dir.filePath("printed")});
  EXPECT_TRUE(InkBox(QImage(dir.filePath("printed.png"))).isValid());
}

}  // namespace
