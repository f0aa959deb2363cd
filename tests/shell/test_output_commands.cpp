// Output of the rendered symbol: print placement and page, print preview,
// BMP and PNG export (opaque and transparent), clipboard.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/bitmap.h"
#include "platform/bmp_io.h"
#include "output_commands.h"
#include "print_page.h"
#include "widgets/bitmap_image.h"
#include "qt_app.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Writes one pixel in blue, green, red byte order at 3 bytes per pixel, so it only fits 24-bit
// bitmaps; for example x = 5 starts at byte 15 of the row. There is no bounds check.
void SetPixel(TBitmap& b, int x, int y, TRGB c) {
  std::uint8_t* p = b.ScanLine(y) + 3 * x;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

// A bitmap of random colours: every pixel differs from its neighbours.
std::unique_ptr<TBitmap> NoiseBitmap(int w, int h, unsigned seed) {
  // The generator is seeded, so the same size and seed always give the same picture; the clipboard
  // test relies on this to rebuild an untouched copy.
  auto b = std::make_unique<TBitmap>(w, h, pf24bit);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      SetPixel(*b, x, y, {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())});
  return b;
}

// White background, a black square stroke, a grey anti-aliased edge pixel.
std::unique_ptr<TBitmap> SymbolBitmap() {
  // The black block covers x 5 to 11 and y 2 to 7; the three single pixels sit just outside its
  // left and right edges on row 4.
  auto b = std::make_unique<TBitmap>(20, 10, pf24bit);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) SetPixel(*b, x, y, {255, 255, 255});
  for (int y = 2; y < 8; ++y)
    for (int x = 5; x < 12; ++x) SetPixel(*b, x, y, {0, 0, 0});
  SetPixel(*b, 12, 4, {128, 128, 128});
  SetPixel(*b, 4, 4, {255, 200, 180});
  SetPixel(*b, 13, 4, {200, 30, 30});
  return b;
}

// A 32-bit picture of random colours and opacities (alpha 0 and 255 among them).
std::unique_ptr<TBitmap> AlphaBitmap(int w, int h, unsigned seed) {
  // Bytes are stored as written, with p[3] as alpha; forcing column 0 to alpha 0 and column 1 to
  // alpha 255 makes sure both extremes appear whatever the seed.
  auto b = std::make_unique<TBitmap>(w, h, pf32bit);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b->ScanLine(y) + 4 * x;
      for (int c = 0; c < 4; ++c) p[c] = std::uint8_t(rng());
      if (x == 0) p[3] = 0;
      if (x == 1) p[3] = 255;
    }
  return b;
}

// The image has the picture's colours and alpha (colours only where it is
// not wholly transparent).
void ExpectSameAlphaPixels(const QImage& image, const TBitmap& picture) {
  // Converting to non-premultiplied ARGB32 lets alpha and colour be compared directly;
  // QColor(QRgb) drops the alpha, so the colour check ignores opacity.
  ASSERT_EQ(image.size(), QSize(picture.Width(), picture.Height()));
  ASSERT_TRUE(image.hasAlphaChannel());
  const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint8_t* p = picture.ScanLine(y) + 4 * x;
      const QRgb q = plain.pixel(x, y);
      ASSERT_EQ(qAlpha(q), p[3]) << "at " << x << "," << y;
      if (p[3] > 0) {
        ASSERT_EQ(QColor(q).rgb(), QColor(p[2], p[1], p[0]).rgb()) << "at " << x << "," << y;
      }
    }
}

// Any pixel with alpha other than 255 fails, so this only suits opaque images; QColor(q) ignores
// alpha, which is why alpha is checked on its own line.
void ExpectSamePixels(const QImage& image, const TBitmap& bitmap) {
  ASSERT_EQ(image.size(), QSize(bitmap.Width(), bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRGB c = bitmap.PixelRGB(x, y);
      const QRgb q = image.pixel(x, y);
      ASSERT_EQ(QColor(q), QColor(c.r, c.g, c.b)) << "at " << x << "," << y;
      ASSERT_EQ(qAlpha(q), 255);
    }
}

// --- Placement and page -------------------------------------------------------

// The printable area is 718.4094 x 1047.4094 units: A4 (794 x 1123) less
// two 10 mm margins of 37.7953 units.
TEST(PrintPlacement, CentresInThePrintableArea) {
  // 794 - 2 * 37.7953 = 718.4094 and 1123 - 2 * 37.7953 = 1047.4094.
  EXPECT_NEAR(kPrintableWidth, 718.4094, 1e-9);
  EXPECT_NEAR(kPrintableHeight, 1047.4094, 1e-9);
  // Each expected offset is half the leftover space, or 0 when the picture is larger: (718.4094 -
  // 133) / 2 = 292.7047, a 900-wide picture gives 0, and a 0 x 0 picture gives the centre
  // 359.2047, 523.7047.
  struct Case {
    double w, h, left, top;
  } cases[] = {
      {133, 161, 292.7047, 443.2047},
      {900, 161, 0, 443.2047},
      {133, 1123, 292.7047, 0},
      {900, 2000, 0, 0},
      {0, 0, 359.2047, 523.7047},
      {718.4094, 1047.4094, 0, 0},
      {718, 1047, 0.2047, 0.2047},
      {133.5, 161.5, 292.4547, 442.9547},
  };
  for (const Case& c : cases) {
    const QPointF p = PrintPlacement(c.w, c.h);
    EXPECT_NEAR(p.x(), c.left, 1e-9) << c.w << " x " << c.h;
    EXPECT_NEAR(p.y(), c.top, 1e-9) << c.w << " x " << c.h;
  }
}

// The picture lands at the placement, one picture pixel per 1/96 inch.
TEST(PrintPage, PaintsThePictureAtItsPlaceAndScale) {
  TestApp();
  QImage picture(133, 161, QImage::Format_RGB888);
  picture.fill(Qt::red);
  for (double dpi : {96.0, 300.0}) {
    const double s = dpi / 96;
    // The page image covers the printable area in device pixels plus one to round up; at 300 dpi s
    // = 3.125, giving 2246 x 3274 pixels.
    QImage page(int(kPrintableWidth * s) + 1, int(kPrintableHeight * s) + 1, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      QPainter painter(&page);
      PaintPrintPage(painter, dpi, picture);
    }
    // The placement is in 1/96 inch units, so it is scaled by s to land in device pixels.
    const QPointF at = PrintPlacement(133, 161) * s;
    const double right = at.x() + 133 * s, bottom = at.y() + 161 * s;
    auto colour = [&](double x, double y) { return page.pixelColor(int(x), int(y)); };
    // Probes sit 2 pixels inside and outside each edge, so both position and scale are checked;
    // the 20-pixel offset along the edge keeps them clear of the corners.
    EXPECT_EQ(colour(at.x() + 2, at.y() + 2), QColor(Qt::red)) << dpi;
    EXPECT_EQ(colour(right - 2, bottom - 2), QColor(Qt::red)) << dpi;
    EXPECT_EQ(colour(at.x() - 2, at.y() + 20), QColor(Qt::white)) << dpi;
    EXPECT_EQ(colour(right + 2, at.y() + 20), QColor(Qt::white)) << dpi;
    EXPECT_EQ(colour(at.x() + 20, at.y() - 2), QColor(Qt::white)) << dpi;
    EXPECT_EQ(colour(at.x() + 20, bottom + 2), QColor(Qt::white)) << dpi;
  }
}

TEST(PrintPage, PrintsOneA4PageWithTenMillimetreMargins) {
  TestApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath("page.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  // The landscape setting only proves that PrintSymbol imposes its own page set-up.
  printer.setPageOrientation(QPageLayout::Landscape);  // replaced by the page set-up
  // The symbol pairs its size in print units with a renderer that is given a scale and returns the
  // picture at that scale.
  const TPrintSymbol symbol{QSize(133, 161), [](double scale) {
                              QImage picture(int(133 * scale), int(161 * scale), QImage::Format_RGB888);
                              picture.fill(Qt::blue);
                              return picture;
                            }};
  PrintSymbol(printer, symbol, {});

  const QPageLayout layout = printer.pageLayout();
  EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
  EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
  const QMarginsF m = layout.margins(QPageLayout::Millimeter);
  EXPECT_NEAR(m.left(), 10, 1e-6);
  EXPECT_NEAR(m.top(), 10, 1e-6);
  EXPECT_NEAR(m.right(), 10, 1e-6);
  EXPECT_NEAR(m.bottom(), 10, 1e-6);
  // With fullPage false the printer's origin is the margin corner, not the paper corner.
  EXPECT_FALSE(printer.fullPage());

  const std::string bytes = ReadAll(pdf.toStdString());
  ASSERT_GT(bytes.size(), 100u);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  // A4 is 595 x 842 points, so a MediaBox starting at width 595 is portrait and one starting at
  // 842 would be landscape; /Count 1 checks the page tree holds one page.
  EXPECT_NE(bytes.find("/MediaBox [0 0 595"), std::string::npos);  // A4 portrait in points
  EXPECT_EQ(bytes.find("/MediaBox [0 0 842"), std::string::npos);
  EXPECT_NE(bytes.find("/Count 1"), std::string::npos);
}

TEST(PrintPreview, IsModalAtFullSizeWithOnePageAndTheSizeChoices) {
  TestApp();
  int runs = 0;
  // The runner is handed the dialog and its return value becomes ShowPrintPreview's result, so the
  // checks run without a real event loop and the test ends by rejecting.
  SetModalRunner([&](QDialog& dialog) {
    ++runs;
    EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(&dialog), nullptr);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    auto* view = dialog.findChild<QPrintPreviewWidget*>();
    EXPECT_NE(view, nullptr);
    if (view) {
      EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::CustomZoom);
      EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
      // The preview builds its pages lazily, so it is updated first to make pageCount meaningful.
      view->updatePreview();
      EXPECT_EQ(view->pageCount(), 1);
    }
    auto* sizing = dialog.findChild<QComboBox*>(QStringLiteral("cbPrintSize"));
    auto* height = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("sePrintHeight"));
    EXPECT_NE(sizing, nullptr);
    EXPECT_NE(height, nullptr);
    if (sizing && height) {
      QStringList items;
      for (int i = 0; i < sizing->count(); ++i) items << sizing->itemText(i);
      EXPECT_EQ(items, QStringList({"Screen size", "Fit to page", "Size"}));
      EXPECT_FALSE(height->isEnabled());
      // Choosing "Size" should enable the height box, and its starting value is the symbol's
      // 60-unit height converted to millimetres.
      sizing->setCurrentIndex(2);
      EXPECT_TRUE(height->isEnabled());
      EXPECT_NEAR(height->value(), 60 / kPrintUnitsPerMm, 0.05);  // the screen size, 15.9 mm
    }
    return int(QDialog::Rejected);
  });
  const TPrintSymbol symbol{QSize(50, 60), [](double scale) {
                              QImage picture(int(50 * scale), int(60 * scale), QImage::Format_RGB888);
                              picture.fill(Qt::green);
                              return picture;
                            }};
  EXPECT_EQ(ShowPrintPreview(nullptr, symbol), int(QDialog::Rejected));
  EXPECT_EQ(runs, 1);
  // Restores the default runner so later tests show dialogs normally.
  SetModalRunner({});
}

// --- Pictures -------------------------------------------------------------------

TEST(BitmapToImage, IsADeepCopyInRedGreenBlue) {
  TestApp();
  // 7 pixels take 21 bytes, and a row padded to 4 bytes takes 24, so the copy must skip 3 padding
  // bytes per row.
  auto bitmap = NoiseBitmap(7, 5, 1);  // odd width: rows are padded
  const QImage image = BitmapToImage(*bitmap);
  EXPECT_EQ(image.format(), QImage::Format_RGB888);
  ExpectSamePixels(image, *bitmap);
  // Changing the bitmap after the conversion must not show in the image, which proves the pixels
  // were copied.
  SetPixel(*bitmap, 0, 0, {1, 2, 3});
  SetPixel(*bitmap, 6, 4, {4, 5, 6});
  EXPECT_NE(QColor(image.pixel(0, 0)), QColor(1, 2, 3));
  EXPECT_NE(QColor(image.pixel(6, 4)), QColor(4, 5, 6));

  TBitmap grey(3, 2, pf8bit);
  // The test expects palette index 77 to come out as grey (77, 77, 77).
  grey.SetPalette(GrayPalette());
  grey.ScanLine(1)[2] = 77;
  EXPECT_EQ(QColor(BitmapToImage(grey).pixel(2, 1)), QColor(77, 77, 77));
  // A zero-width bitmap must give a null image, not an error.
  EXPECT_TRUE(BitmapToImage(TBitmap(0, 4, pf24bit)).isNull());
}

TEST(WithDefaultExtension, AddsOnlyWhenTheNameHasNone) {
  // The cases pin down the rules: the extension check ignores case, a dot in a folder name does
  // not count, a trailing dot or a leading-dot name counts as no extension, and names ending in a
  // separator, "..", or empty are left unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"/a/pic", "/a/pic.bmp"},         {"/a/pic.bmp", "/a/pic.bmp"},   {"/a/pic.BMP", "/a/pic.BMP"},
      {"/a/pic.png", "/a/pic.png"},     {"/a/b.c/pic", "/a/b.c/pic.bmp"}, {"/a/pic.", "/a/pic.bmp"},
      {"/a/.hidden", "/a/.hidden.bmp"}, {"pic", "pic.bmp"},             {"/a/", "/a/"},
      {"", ""},                         {"/a/..", "/a/.."},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(WithDefaultExtension(in, "bmp"), out) << in;
}

// --- Files ----------------------------------------------------------------------

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // A failing ASSERT here stops SetUp, and gtest then skips the test body.
    ASSERT_TRUE(dir_.isValid());
  }
  std::string Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // The sorted listing lets tests prove that no temporary or stray files are left in the folder.
    for (const auto& e : fs::directory_iterator(dir_.path().toStdString())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  QTemporaryDir dir_;
};

// Reads a little-endian 32-bit value; the top byte is widened to uint32 before shifting by 24 so
// the shift never reaches the sign bit of int. Bytes 0x85 0 0 0 give 133.
std::uint32_t U32(const std::string& b, size_t at) {
  return std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8 | std::uint8_t(b[at + 2]) << 16 |
         std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

TEST_F(ExportTest, BmpIsA24BitPictureOfTheLabelsSize) {
  auto bitmap = NoiseBitmap(133, 161, 3);
  const std::string written = ExportBmp(*bitmap, Path("symbol"));  // typed without extension
  EXPECT_EQ(written, Path("symbol.bmp"));
  const std::string b = ReadAll(written);
  ASSERT_GE(b.size(), 54u);
  // The checks read the BMP header fields: width at byte 18, height at 22, bits per pixel at 28
  // and compression at 30.
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(U32(b, 18), 133u);
  EXPECT_EQ(U32(b, 22), 161u);
  EXPECT_EQ(std::uint8_t(b[28]) | std::uint8_t(b[29]) << 8, 24);
  EXPECT_EQ(U32(b, 30), 0u);  // uncompressed
  // Each 399-byte row is padded to 400 bytes, so the file is 54 + 161 * 400 = 64454 bytes.
  EXPECT_EQ(b.size(), 54u + 161u * ((133u * 3 + 3) / 4 * 4));
  ExpectSamePixels(BitmapToImage(*LoadBmpFile(written)), *bitmap);
  // An upper-case extension already counts, so the name is kept as typed.
  EXPECT_EQ(ExportBmp(*bitmap, Path("kept.BMP")), Path("kept.BMP"));
}

TEST_F(ExportTest, OpaquePngRoundTripsPixelForPixel) {
  auto bitmap = NoiseBitmap(133, 161, 4);
  const std::string written = ExportPng(*bitmap, Path("symbol"));
  EXPECT_EQ(written, Path("symbol.png"));
  QImage back(QString::fromStdString(written), "PNG");
  ASSERT_FALSE(back.isNull());
  EXPECT_FALSE(back.hasAlphaChannel());
  ExpectSamePixels(back, *bitmap);
  // Only the exported file may remain, with no side or temporary file.
  EXPECT_EQ(Names(), std::vector<std::string>{"symbol.png"});
}

// A 32-bit picture (the label's transparent picture) keeps every pixel's
// colour and opacity, read back by Qt's own PNG reader.
TEST_F(ExportTest, TransparentPngKeepsColourAndAlphaOfEveryPixel) {
  auto picture = AlphaBitmap(57, 31, 8);
  QImage back(QString::fromStdString(ExportPng(*picture, Path("t.png"))), "PNG");
  ASSERT_FALSE(back.isNull());
  ExpectSameAlphaPixels(back, *picture);
}

// Exports write where a link points (the link stays), keep the file's
// permission bits and refuse a folder.
TEST_F(ExportTest, LinksPermissionsAndFoldersAsEveryWrite) {
  auto bitmap = SymbolBitmap();
  WriteAll(Path("real.png"), "old");
  // The target is given owner-only permissions (0600) so the test can check they survive the
  // export.
  ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(Path("real.png")), QFile::ReadOwner | QFile::WriteOwner));
  fs::create_symlink("real.png", Path("link.png"));
  // The returned name is the link path, and the link must still be a link afterwards, so the
  // pixels are looked for in real.png.
  EXPECT_EQ(ExportPng(*bitmap, Path("link.png")), Path("link.png"));
  EXPECT_TRUE(fs::is_symlink(Path("link.png")));
  ExpectSamePixels(QImage(QString::fromStdString(Path("real.png")), "PNG"), *bitmap);
  EXPECT_EQ(fs::status(Path("real.png")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(Path("folder.bmp"));
  // A folder named like a BMP file must raise EFileError whose message mentions a folder; reaching
  // ADD_FAILURE means it was written over.
  try {
    ExportBmp(*bitmap, Path("folder.bmp"));
    ADD_FAILURE() << "a folder was written over";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("folder"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder.bmp", "link.png", "real.png"}));
}

// The target's parent is a regular file, so even root cannot write there.
TEST_F(ExportTest, UnwritableTargetFailsNamingTheFile) {
  auto bitmap = SymbolBitmap();
  // "plain" is a regular file, so plain/x.ext cannot be created, and "missing" does not exist;
  // both must fail.
  WriteAll(Path("plain"), "keep");
  using Export = std::function<std::string(const std::string&)>;
  // The third entry exports a 32-bit picture, so the transparent PNG path is checked too.
  const std::pair<const char*, Export> exports[] = {
      {"bmp", [&](const std::string& p) { return ExportBmp(*bitmap, p); }},
      {"png", [&](const std::string& p) { return ExportPng(*bitmap, p); }},
      {"png", [&](const std::string& p) { return ExportPng(*AlphaBitmap(5, 5, 1), p); }},
  };
  for (const auto& [ext, run] : exports) {
    for (const std::string& target : {Path("plain") + "/x." + ext, Path("missing") + "/x." + ext}) {
      try {
        run(target);
        ADD_FAILURE() << "no error for " << target;
      } catch (const EFileError& e) {
        // The message must quote the full target path in double quotes.
        EXPECT_NE(std::string(e.what()).find("\"" + target + "\""), std::string::npos) << e.what();
      }
    }
  }
  // The failed exports must not touch the unrelated file or create the missing folder.
  EXPECT_EQ(ReadAll(Path("plain")), "keep");
  EXPECT_EQ(Names(), std::vector<std::string>{"plain"});
}

TEST_F(ExportTest, EmptyPictureIsRefused) {
  TBitmap empty(0, 0, pf24bit);
  EXPECT_THROW(ExportBmp(empty, Path("e.bmp")), EFileError);
  EXPECT_THROW(ExportPng(empty, Path("e.png")), EFileError);
  // Exporting an empty picture must create no file at all.
  EXPECT_THROW(ExportPng(TBitmap(0, 0, pf32bit), Path("e.png")), EFileError);
  EXPECT_TRUE(Names().empty());
}

// A write that fails half-way (here: the file size limit, which holds for
// root too) leaves the old file as it was and no temporary file behind.
TEST_F(ExportTest, FailedWriteKeepsTheOldFile) {
  // A 200 x 200 BMP is 54 + 200 * 600 = 120054 bytes, and random noise keeps the PNG from
  // compressing below 4096 bytes.
  auto bitmap = NoiseBitmap(200, 200, 9);  // far more than the limit in either format
  WriteAll(Path("old.bmp"), "old picture");
  WriteAll(Path("old.png"), "old picture");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the test
  // process.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised back without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool bmpFailed = false, pngFailed = false;
  // The outcome is recorded in flags rather than asserted here, so that control always reaches the
  // restore of the limit and the signal handler below.
  try {
    ExportBmp(*bitmap, Path("old.bmp"));
  } catch (const EFileError& e) {
    bmpFailed = std::string(e.what()).find(Path("old.bmp")) != std::string::npos;
  }
  try {
    ExportPng(*bitmap, Path("old.png"));
  } catch (const EFileError& e) {
    pngFailed = std::string(e.what()).find(Path("old.png")) != std::string::npos;
  }
  // The limit and handler are restored before any check, so later tests and file reads run
  // normally.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(bmpFailed);
  EXPECT_TRUE(pngFailed);
  EXPECT_EQ(ReadAll(Path("old.bmp")), "old picture");
  EXPECT_EQ(ReadAll(Path("old.png")), "old picture");
  EXPECT_EQ(Names(), (std::vector<std::string>{"old.bmp", "old.png"}));
}

// --- Clipboard ------------------------------------------------------------------

TEST(CopyToClipboard, LaterRenderingsDoNotChangeTheCopy) {
  TestApp();
  auto bitmap = NoiseBitmap(33, 21, 5);
  CopyToClipboard(*bitmap);
  // Same size and seed as the bitmap, so this is the picture as it was when copied.
  auto original = NoiseBitmap(33, 21, 5);
  SetPixel(*bitmap, 0, 0, {1, 2, 3});
  // Changing and resizing the source after the copy must leave the clipboard image unchanged.
  bitmap->SetSize(5, 5);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  ExpectSamePixels(copied.convertToFormat(QImage::Format_RGB32), *original);
  // Without a transparent picture no PNG format is offered.
  EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")));
}

// With a transparent picture the clipboard offers it as image/png beside
// the opaque image.
TEST(CopyToClipboard, OffersTheTransparentPictureAsPng) {
  TestApp();
  auto bitmap = NoiseBitmap(33, 21, 6);
  auto transparent = AlphaBitmap(33, 21, 7);
  CopyToClipboard(*bitmap, transparent.get());
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
  // The PNG data must keep every pixel's colour and alpha, while the plain clipboard image must
  // still match the opaque bitmap.
  ExpectSameAlphaPixels(QImage::fromData(data->data(QStringLiteral("image/png")), "PNG"), *transparent);
  ExpectSamePixels(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), *bitmap);
}

}  // namespace
