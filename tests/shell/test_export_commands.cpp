// Output at a chosen size through the main window: the export dialog's
// sizes and refusals, Export Image in every format with its pixel size and
// resolution, Cancel writing nothing, Export PDF, and where the commands
// sit in the File menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

#include "cycle_window.h"
#include "export_image_dialog.h"
#include "export_pdf_dialog.h"
#include "label_picture.h"

namespace {

constexpr double kMetresPerInch = 0.0254;

// --- the dialog -----------------------------------------------------------------

struct DialogFixture {
  explicit DialogFixture(std::int64_t memory = -1)
      : dialog(TExportImageSetup{QSize(133, 161), QStringLiteral("/tmp/guo.png"), memory, true}) {}
  template <typename T>
  T* Find(const char* name) {
    return dialog.findChild<T*>(QString::fromLatin1(name));
  }
  void Set(TLengthUnit unit, double value, int dpi) {
    Find<QSpinBox>("seExportDpi")->setValue(dpi);
    Find<QComboBox>("cbExportUnit")->setCurrentIndex(int(unit));
    Find<QDoubleSpinBox>("seExportHeight")->setValue(value);
  }
  bool ExportEnabled() { return Find<QDialogButtonBox>("")->button(QDialogButtonBox::Ok)->isEnabled(); }
  QString SizeText() { return Find<QLabel>("lblExportSize")->text(); }
  TExportImageDialog dialog;
};

// Heights in every unit: pixels at the resolution, the width in the
// picture's proportions, both shown in pixels and millimetres.
TEST(ExportImageDialog, HeightsInEveryUnit) {
  TestApp();
  struct Case {
    TLengthUnit unit;
    double value;
    int dpi, width, height;
    const char* text;
  } cases[] = {
      {TLengthUnit::Millimetres, 200, 300, 1951, 2362, "1951 x 2362 pixels, 165.2 x 200.0 mm"},
      {TLengthUnit::Inches, 2, 150, 248, 300, "248 x 300 pixels, 42.0 x 50.8 mm"},
      {TLengthUnit::Centimetres, 5, 72, 117, 142, "117 x 142 pixels, 41.3 x 50.1 mm"},
      {TLengthUnit::Pixels, 500, 300, 413, 500, "413 x 500 pixels, 35.0 x 42.3 mm"},
  };
  for (const Case& c : cases) {
    DialogFixture f;
    f.Set(c.unit, c.value, c.dpi);
    const TExportImageResult result = f.dialog.Result();
    EXPECT_EQ(result.Size, QSize(c.width, c.height)) << c.text;
    EXPECT_DOUBLE_EQ(result.Scale, c.height / 161.0) << c.text;
    EXPECT_EQ(result.DotsPerInch, c.dpi) << c.text;
    EXPECT_EQ(f.SizeText(), QString::fromUtf8(c.text));
    EXPECT_TRUE(f.ExportEnabled()) << c.text;
    // The width is the renderer's for that scale.
    const TSize rendered = ScaledPictureSize(TSize{133, 161}, result.Scale);
    EXPECT_EQ(QSize(rendered.cx, rendered.cy), result.Size) << c.text;
  }
}

// Another unit says the same height; another format gives the file its
// extension.
TEST(ExportImageDialog, UnitAndFormatChanges) {
  TestApp();
  DialogFixture f;
  f.Set(TLengthUnit::Millimetres, 100, 300);
  const QSize size = f.dialog.Result().Size;
  f.Find<QComboBox>("cbExportUnit")->setCurrentIndex(int(TLengthUnit::Inches));
  EXPECT_NEAR(f.Find<QDoubleSpinBox>("seExportHeight")->value(), 100 / 25.4, 0.005);
  f.Find<QComboBox>("cbExportUnit")->setCurrentIndex(int(TLengthUnit::Pixels));
  EXPECT_EQ(f.Find<QDoubleSpinBox>("seExportHeight")->value(), size.height());
  EXPECT_EQ(f.dialog.Result().Size, size);

  QComboBox* format = f.Find<QComboBox>("cbExportFormat");
  ASSERT_EQ(format->count(), 4);
  format->setCurrentIndex(int(TExportFormat::Tiff));
  EXPECT_EQ(f.Find<QLineEdit>("edExportFile")->text(), QStringLiteral("/tmp/guo.tif"));
  format->setCurrentIndex(int(TExportFormat::Bmp));
  EXPECT_EQ(f.dialog.Result().Path, QStringLiteral("/tmp/guo.bmp"));
  f.Find<QLineEdit>("edExportFile")->setText(QStringLiteral("/tmp/poster"));
  EXPECT_EQ(f.dialog.Result().Path, QStringLiteral("/tmp/poster.bmp"));
  f.Find<QLineEdit>("edExportFile")->clear();
  EXPECT_FALSE(f.ExportEnabled());
}

// A size above 2^28 pixels, or beyond the memory free for it, is refused
// before anything is rendered: Export is off and the text names the largest
// height that works, which itself is accepted.
TEST(ExportImageDialog, RefusesSizesThatCannotBeRendered) {
  TestApp();
  struct Case {
    const char* name;
    std::int64_t memory;
    TExportFormat format;
  } cases[] = {
      {"pixels", -1, TExportFormat::Png},
      {"memory, transparent", std::int64_t{400} << 20, TExportFormat::TransparentPng},
      {"memory, BMP", std::int64_t{400} << 20, TExportFormat::Bmp},
  };
  for (const Case& c : cases) {
    DialogFixture f(c.memory);
    f.Find<QComboBox>("cbExportFormat")->setCurrentIndex(int(c.format));
    f.dialog.show();
    const int shown_height = f.dialog.height();
    const int largest = LargestExportHeight(QSize(133, 161), c.format, c.memory);
    const QSize at = ExportSize(QSize(133, 161), largest), above = ExportSize(QSize(133, 161), largest + 1);
    if (c.memory < 0) {
      EXPECT_LE(std::int64_t{at.width()} * at.height(), MaxPicturePixels) << c.name;
      EXPECT_GT(std::int64_t{above.width()} * above.height(), MaxPicturePixels) << c.name;
    } else {
      EXPECT_LE(ExportBytes(at, c.format), c.memory) << c.name;
      EXPECT_GT(ExportBytes(above, c.format), c.memory) << c.name;
    }
    f.Set(TLengthUnit::Pixels, largest + 1, 300);
    EXPECT_TRUE(f.dialog.Refused()) << c.name;
    EXPECT_FALSE(f.ExportEnabled()) << c.name;
    EXPECT_TRUE(f.SizeText().contains(QStringLiteral("too large to render"))) << f.SizeText().toStdString();
    EXPECT_TRUE(f.SizeText().contains(QStringLiteral("The largest picture is %1 pixels high").arg(largest)))
        << f.SizeText().toStdString();
    // The dialog grows for the refusal's lines and goes back after it.
    EXPECT_GT(f.dialog.height(), shown_height) << c.name;
    f.Set(TLengthUnit::Pixels, largest, 300);
    EXPECT_FALSE(f.dialog.Refused()) << c.name;
    EXPECT_TRUE(f.ExportEnabled()) << c.name;
    EXPECT_EQ(f.dialog.height(), shown_height) << c.name;
  }
}

// Browse asks for the name in a save dialog that offers the format's files
// and takes the chosen name into the file line; cancelling keeps the line.
TEST(ExportDialogs, BrowseAsksForTheFileToWrite) {
  TestApp();
  TExportImageDialog image(TExportImageSetup{QSize(133, 161), QStringLiteral("/tmp/guo.png"), -1, false});
  image.findChild<QComboBox*>(QStringLiteral("cbExportFormat"))->setCurrentIndex(int(TExportFormat::Bmp));
  TExportPdfDialog pdf(TExportPdfSetup{QSize(133, 161), QStringLiteral("/tmp/guo.pdf")});
  QTemporaryDir folder;
  struct Case {
    QDialog* dialog;
    const char* edit;
    const char* button;
    const char* asked;
    const char* filter;
    const char* suffix;
  } cases[] = {
      {&image, "edExportFile", "btnExportBrowse", "dlgExportImageFile", "BMP Pictures (*.bmp)", "bmp"},
      {&pdf, "edPdfFile", "btnPdfBrowse", "dlgExportPdfFile", "PDF Documents (*.pdf)", "pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    auto* edit = c.dialog->findChild<QLineEdit*>(QString::fromLatin1(c.edit));
    auto* button = c.dialog->findChild<QPushButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, nullptr);
    const QString before = edit->text();
    for (const bool accept : {false, true}) {
      QString asked, suffix;
      QStringList filters;
      QTimer::singleShot(0, [&] {
        auto* ask = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(ask, nullptr);
        asked = ask->objectName();
        filters = ask->nameFilters();
        suffix = ask->defaultSuffix();
        if (!accept) return ask->reject();
        ask->selectFile(folder.filePath(QStringLiteral("poster.") + QString::fromLatin1(c.suffix)));
        static_cast<QDialog*>(ask)->accept();  // as the dialog's Save button does
      });
      button->click();
      EXPECT_EQ(asked, QString::fromLatin1(c.asked));
      EXPECT_EQ(filters, QStringList{QString::fromLatin1(c.filter)});
      EXPECT_EQ(suffix, QString::fromLatin1(c.suffix));
      EXPECT_EQ(edit->text(), accept ? folder.filePath(QStringLiteral("poster.") + QString::fromLatin1(c.suffix)) : before);
    }
  }
}

// --- the commands ----------------------------------------------------------------

class ExportTest : public CycleTest {
 protected:
  QTemporaryDir dir;
  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  QSize Screen() const { return QSize(TheLabel().Bitmap().Width(), TheLabel().Bitmap().Height()); }
  // The answer of the export dialog for a picture `height` pixels high.
  TExportImageResult Answer(const QString& path, TExportFormat format, int height, double dpi) {
    TExportImageResult result;
    result.Path = path;
    result.Format = format;
    result.Size = ExportSize(Screen(), height);
    result.Scale = double(height) / Screen().height();
    result.DotsPerInch = dpi;
    return result;
  }
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// Export Image writes the picture at the size and resolution chosen: 20 mm
// at 300 dpi is 236 pixels high and says 300 dpi, in every format.
TEST_F(ExportTest, WritesEveryFormatAtTheChosenSizeAndResolution) {
  struct Case {
    const char* name;
    TExportFormat format;
    const char* file;
    double mm, dpi;
    bool resolution, alpha;
  } cases[] = {
      {"PNG", TExportFormat::Png, "a.png", 20, 300, true, false},
      {"transparent PNG", TExportFormat::TransparentPng, "b", 10, 600, true, true},
      {"BMP", TExportFormat::Bmp, "c.bmp", 30, 96, false, false},
      {"TIFF", TExportFormat::Tiff, "d", 25.4, 150, true, false},
  };
  for (const Case& c : cases) {
    const int height = int(std::lround(c.mm / 25.4 * c.dpi));
    Dialogs().exportImageAnswer = Answer(Path(c.file), c.format, height, c.dpi);
    CycleWindow().dxBarExportImageClick();
    ASSERT_TRUE(Dialogs().errors.empty()) << c.name << ": " << Dialogs().errors[0].toStdString();
    EXPECT_EQ(Dialogs().exportImageSetups.back().ScreenSize, Screen()) << c.name;
    const QString written = QFileInfo(Path(c.file)).suffix().isEmpty()
                                ? Path(c.file) + "." + FormatExtension(c.format)
                                : Path(c.file);
    QImageReader reader(written);
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull()) << c.name << ": " << reader.errorString().toStdString();
    EXPECT_EQ(picture.size(), ExportSize(Screen(), height)) << c.name;
    if (c.resolution) {
      EXPECT_NEAR(picture.dotsPerMeterX() * kMetresPerInch, c.dpi, 0.05) << c.name;
      EXPECT_NEAR(picture.dotsPerMeterY() * kMetresPerInch, c.dpi, 0.05) << c.name;
    }
    EXPECT_EQ(picture.hasAlphaChannel(), c.alpha) << c.name;
    if (c.alpha) {
      EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << c.name;
    }
  }
  // The next export suggests the last file.
  Dialogs().exportImageAnswer.reset();
  CycleWindow().dxBarExportImageClick();
  EXPECT_EQ(Dialogs().exportImageSetups.back().Path, Path("d.tif"));
}

// A long rendering shows its progress dialog, modal, after half a second;
// Cancel there ends the rendering and writes nothing: an existing file
// keeps its bytes, a new one is not made, no temporary file is left, no
// error is shown. Export Image and Export PDF alike.
TEST_F(ExportTest, CancelWritesNothing) {
  QFile old(Path("old.png"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the old picture");
  old.close();
  struct Case {
    const char* file;
    bool pdf;
  } cases[] = {{"old.png", false}, {"new.png", false}, {"new.pdf", true}};
  for (const Case& c : cases) {
    // Several seconds of rendering unless cancelled: 6000 pixels high, or
    // 250 mm at 600 dpi.
    if (c.pdf) {
      TExportPdfResult answer;
      answer.Path = Path(c.file);
      answer.Page.Size = TPrintSize{TPrintSizing::Height, 250};
      Dialogs().exportPdfAnswer = answer;
    } else {
      Dialogs().exportImageAnswer = Answer(Path(c.file), TExportFormat::Png, 6000, 300);
    }
    bool shown = false, modal = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* progress = CycleWindow().findChild<QProgressDialog*>(QStringLiteral("dlgRenderProgress"));
      if (!progress || !progress->isVisible()) return;
      shown = true;
      modal = progress->isModal();
      poll.stop();
      if (auto* cancel = progress->findChild<QPushButton*>()) cancel->click();
    });
    poll.start();
    if (c.pdf)
      CycleWindow().dxBarExportPdfClick();
    else
      CycleWindow().dxBarExportImageClick();
    poll.stop();
    EXPECT_TRUE(shown) << c.file;
    EXPECT_TRUE(modal) << c.file;
    EXPECT_TRUE(Dialogs().errors.empty()) << c.file;
  }
  QFile kept(Path("old.png"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("the old picture"));
  EXPECT_EQ(Files(), QStringList{"old.png"});
  // The progress dialog went with its rendering.
  EXPECT_EQ(CycleWindow().findChild<QProgressDialog*>(QStringLiteral("dlgRenderProgress")), nullptr);
}

// Export PDF writes the page the dialog chose, named .pdf, titled with the
// symbol.
TEST_F(ExportTest, PdfOfTheSymbol) {
  TExportPdfResult answer;
  answer.Path = Path("symbol");
  answer.Page.Size = TPrintSize{TPrintSizing::Height, 20};
  Dialogs().exportPdfAnswer = answer;
  CycleWindow().dxBarExportPdfClick();
  ASSERT_TRUE(Dialogs().errors.empty()) << Dialogs().errors[0].toStdString();
  EXPECT_EQ(Dialogs().exportPdfSetups.back().ScreenSize, Screen());
  QFile pdf(Path("symbol.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_TRUE(bytes.contains("/Count 1"));
  EXPECT_EQ(Files(), QStringList{"symbol.pdf"});
  Dialogs().exportPdfAnswer.reset();
  CycleWindow().dxBarExportPdfClick();
  EXPECT_EQ(Dialogs().exportPdfSetups.back().Path, Path("symbol.pdf"));
}

// The two commands follow the PNG exports in the File menu; Export Image
// answers Ctrl+E.
TEST_F(ExportTest, FileMenuEntries) {
  auto* file = Find<QMenu>("dxBarSubItem1");
  ASSERT_NE(file, nullptr);
  QStringList texts;
  for (QAction* action : file->actions()) texts << action->text();
  const int png = static_cast<int>(texts.indexOf(QStringLiteral("Export PNG (&Transparent Background)")));
  ASSERT_GE(png, 0);
  ASSERT_LT(png + 2, texts.size());
  EXPECT_EQ(texts[png + 1], QStringLiteral("Export &Image..."));
  EXPECT_EQ(texts[png + 2], QStringLiteral("Export P&DF..."));
  EXPECT_EQ(file->actions()[png + 1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
}

}  // namespace
