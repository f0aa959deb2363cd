// The document and output commands with the real scripts: the caption and
// its mark of unsaved changes, New, Open, Save and Save As of symbol files,
// the question about unsaved changes, refusals, failures that keep the old
// file, a mutation test through the real LoadSymFile, Export BMP and PNG,
// Print through the preview seam, Copy and its keys.

#include "cycle_window.h"

#include <sys/resource.h>

#include <QAction>
#include <QClipboard>
#include <QColorSpace>
#include <QDockWidget>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <csignal>
#include <functional>
#include <fstream>
#include <random>

#include "output_commands.h"
#include "widgets/style_combo.h"
#include "widgets/bitmap_image.h"

namespace {

std::string ReadAll(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const QString& path, const std::string& bytes) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << bytes;
}

TFxEffect& Fx() { return *TheLabel().Effect()->FontEffect(); }

// Save As under path.
void Save(const QString& path) {
  Dialogs().fileAnswers.push_back(path);
  CycleWindow().dxBarSaveAsClick();
}

void Open(const QString& path) {
  Dialogs().fileAnswers.push_back(path);
  CycleWindow().dxBarOpenSymFileClick();
}

class DocumentTest : public CycleTest {
 protected:
  QTemporaryDir dir;
  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// The window's title: the file's name or "Untitled", with Qt's mark of
// unsaved changes.
QString Title() { return CycleWindow().windowTitle(); }
bool Marked() { return CycleWindow().isWindowModified(); }

// An untitled symbol without unsaved changes.
void FreshDocument() {
  Dialogs().answers.push_back(QMessageBox::Discard);
  CycleWindow().dxBarNewClick();
  Dialogs().questions.clear();
  Dialogs().answers.clear();
  ASSERT_FALSE(CycleWindow().Document()->IsModified());
}

TEST_F(DocumentTest, CaptionNamesTheFileAndMarksUnsavedChanges) {
  FreshDocument();
  EXPECT_EQ(Title(), QStringLiteral("Untitled[*] - Velmora"));
  EXPECT_FALSE(Marked());
  EXPECT_EQ(CycleWindow().CaptionText, "Untitled - Velmora");

  // Every kind of change marks the symbol as changed; undoing it takes the
  // mark away again.
  struct Change {
    const char* name;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"panel spin edit", [] { Find<QSpinBox>("seNoise")->setValue(33); }},
      {"tool bar spin edit", [] { Find<QSpinBox>("dxbOtherAngle")->setValue(45); }},
      {"group switch", [] { Find<QCheckBox>("cbGradual")->setChecked(true); }},
      {"radio button", [] { Find<QRadioButton>("rbLow")->setChecked(true); }},
      {"tool bar button", [] { Find<QAction>("dxbVertMirror")->trigger(); }},
      {"symbol text", [] { CycleWindow().ChangeMainText(u"爱"); }},
      {"style", [] { CycleWindow().StyleCombo()->setCurrentIndex(1); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.make();
    QApplication::processEvents();
    EXPECT_TRUE(Marked());
    EXPECT_EQ(Title(), QStringLiteral("Untitled[*] - Velmora"));
    Find<QAction>("dxBarUndo")->trigger();
    EXPECT_FALSE(Marked());
  }

  // Save names the window after the file; New names it "Untitled" again
  // (a later Save must not write over the file that was open).
  Dialogs().fileAnswers.push_back(Path("first"));
  Find<QSpinBox>("seNoise")->setValue(12);
  CycleWindow().dxBarSaveSymFileClick();
  ASSERT_TRUE(Dialogs().errors.empty()) << Dialogs().errors[0].toStdString();
  EXPECT_EQ(Title(), QStringLiteral("first[*] - Velmora"));
  EXPECT_EQ(CycleWindow().CaptionText, "first - Velmora");
  EXPECT_FALSE(Marked());
  CycleWindow().dxBarNewClick();
  EXPECT_EQ(Title(), QStringLiteral("Untitled[*] - Velmora"));
  Open(Path("first.sym"));
  EXPECT_EQ(Title(), QStringLiteral("first[*] - Velmora"));
  EXPECT_FALSE(Marked());
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 12);
  // A "[*]" of the file's own name is shown as it is.
  Dialogs().fileAnswers.push_back(Path("odd[*]name.sym"));
  CycleWindow().dxBarSaveAsClick();
  EXPECT_EQ(Title(), QStringLiteral("odd[*][*]name[*] - Velmora"));
}

TEST_F(DocumentTest, SaveAsAsksAndSaveThenWritesWithoutADialog) {
  FreshDocument();
  // Without a file, Save is Save As.
  Find<QSpinBox>("seAngle")->setValue(10);
  Dialogs().fileAnswers.push_back(Path("symbol"));
  CycleWindow().dxBarSaveSymFileClick();
  ASSERT_EQ(Dialogs().fileRequests.size(), 1u);
  EXPECT_EQ(Dialogs().fileRequests[0].name, QStringLiteral("dlgSave1"));
  EXPECT_EQ(Dialogs().fileRequests[0].defaultSuffix, QStringLiteral("sym"));
  EXPECT_EQ(Dialogs().fileRequests[0].filter, QStringLiteral("Symbol Files (*.sym)"));
  EXPECT_EQ(CycleWindow().Document()->FilePath(), Path("symbol.sym"));
  const std::string first = ReadAll(Path("symbol.sym"));
  EXPECT_NE(first.find("Angle=10"), std::string::npos);

  // With a file, Save asks nothing and writes it.
  Find<QSpinBox>("seAngle")->setValue(20);
  CycleWindow().dxBarSaveSymFileClick();
  EXPECT_EQ(Dialogs().fileRequests.size(), 1u);
  EXPECT_NE(ReadAll(Path("symbol.sym")).find("Angle=20"), std::string::npos);
  EXPECT_FALSE(Marked());

  // Save As always asks; cancelled, nothing changes.
  CycleWindow().dxBarSaveAsClick();
  EXPECT_EQ(Dialogs().fileRequests.size(), 2u);
  EXPECT_EQ(CycleWindow().Document()->FilePath(), Path("symbol.sym"));
  Dialogs().fileAnswers.push_back(Path("copy.sym"));
  CycleWindow().dxBarSaveAsClick();
  EXPECT_EQ(CycleWindow().Document()->FilePath(), Path("copy.sym"));
  EXPECT_EQ(Title(), QStringLiteral("copy[*] - Velmora"));
  EXPECT_TRUE(Dialogs().errors.empty());
  Find<QSpinBox>("seAngle")->setValue(0);
}

TEST_F(DocumentTest, UnsavedChangesAreAskedForOnNewOpenAndClose) {
  Save(Path("good.sym"));
  // Each row: the command, the answer, whether the command went on.
  struct Case {
    const char* name;
    std::function<void()> command;
    int answer;
    bool goes_on;
  };
  const Case cases[] = {
      {"New, Cancel", [] { CycleWindow().dxBarNewClick(); }, QMessageBox::Cancel, false},
      {"New, Discard", [] { CycleWindow().dxBarNewClick(); }, QMessageBox::Discard, true},
      {"New, Save", [] { CycleWindow().dxBarNewClick(); }, QMessageBox::Save, true},
      {"Open, Cancel", [this] {
         Dialogs().fileAnswers.push_back(Path("good.sym"));
         CycleWindow().dxBarOpenSymFileClick();
       }, QMessageBox::Cancel, false},
      {"Open, Discard", [this] {
         Dialogs().fileAnswers.push_back(Path("good.sym"));
         CycleWindow().dxBarOpenSymFileClick();
       }, QMessageBox::Discard, true},
      {"close, Cancel", [] { CycleWindow().close(); }, QMessageBox::Cancel, false},
      {"close, Discard", [] { CycleWindow().close(); }, QMessageBox::Discard, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDocument();
    CycleWindow().show();
    Dialogs().fileAnswers.clear();
    Dialogs().fileRequests.clear();
    Find<QSpinBox>("seSpray")->setValue(40);
    CycleWindow().ChangeMainText(u"福");
    const std::int64_t renders = Renders();
    Dialogs().answers.push_back(c.answer);
    // Save of an untitled symbol asks for a name.
    if (c.answer == QMessageBox::Save) Dialogs().fileAnswers.push_front(Path("saved-on-new"));
    c.command();
    ASSERT_EQ(Dialogs().questions.size(), 1u);
    EXPECT_EQ(Dialogs().questions[0], QStringLiteral("Save changes to Untitled?"));
    if (!c.goes_on) {
      // Cancel changes nothing at all: no dialog, no rendering, still marked.
      EXPECT_EQ(Renders(), renders);
      EXPECT_TRUE(Marked());
      EXPECT_TRUE(CycleWindow().isVisible());
      EXPECT_EQ(Find<QSpinBox>("seSpray")->value(), 40);
      EXPECT_TRUE(Dialogs().fileRequests.empty());
    } else if (std::string(c.name).starts_with("close")) {
      EXPECT_FALSE(CycleWindow().isVisible());
    } else {
      EXPECT_FALSE(Marked());
    }
    if (c.answer == QMessageBox::Save) {
      EXPECT_NE(ReadAll(Path("saved-on-new.sym")).find("Spray=40"), std::string::npos);
    }
  }
  EXPECT_FALSE(CycleWindow().isVisible());
  CycleWindow().show();
  // Nothing changed: nothing is asked.
  FreshDocument();
  CycleWindow().dxBarNewClick();
  EXPECT_TRUE(Dialogs().questions.empty());
}

TEST_F(DocumentTest, SavingOverAFileChangedOnDiskWarnsFirst) {
  FreshDocument();
  Find<QSpinBox>("seNoise")->setValue(5);
  Save(Path("shared.sym"));
  Find<QSpinBox>("seNoise")->setValue(6);
  // Someone else writes the file meanwhile (another size, another time).
  WriteAll(Path("shared.sym"), "[Velmora Symbol]\nSomeone else's\n");
  {
    QFile shared(Path("shared.sym"));
    ASSERT_TRUE(shared.open(QIODevice::ReadWrite));
    ASSERT_TRUE(shared.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  }
  CycleWindow().dxBarSaveSymFileClick();
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_TRUE(Dialogs().questions[0].contains(QStringLiteral("changed on disk"))) << Dialogs().questions[0].toStdString();
  EXPECT_EQ(ReadAll(Path("shared.sym")), "[Velmora Symbol]\nSomeone else's\n");
  EXPECT_TRUE(Marked());
  Dialogs().answers.push_back(QMessageBox::Save);
  CycleWindow().dxBarSaveSymFileClick();
  EXPECT_NE(ReadAll(Path("shared.sym")).find("Noise=6"), std::string::npos);
  EXPECT_FALSE(Marked());
  // Saved by this window, it is no longer changed on disk.
  CycleWindow().dxBarSaveSymFileClick();
  EXPECT_EQ(Dialogs().questions.size(), 2u);
  Find<QSpinBox>("seNoise")->setValue(0);
  FreshDocument();
}

TEST_F(DocumentTest, FilesOfTheCommandLineAndOfASecondStartOpenAsFileOpenDoes) {
  FreshDocument();
  Find<QSpinBox>("seNoise")->setValue(9);
  Save(Path("given.sym"));
  FreshDocument();

  // A missing or damaged file: the message of File > Open, and otherwise a
  // normal start with an untitled symbol.
  WriteAll(Path("damaged.sym"), "[Velmora Symbol]\nVersion=1\n[Effect]\nNoise=banana\n");
  for (const char* name : {"missing.sym", "damaged.sym"}) {
    SCOPED_TRACE(name);
    Dialogs().errors.clear();
    Open(Path(name));
    ASSERT_EQ(Dialogs().errors.size(), 1u);
    const QString by_open = Dialogs().errors[0];
    Dialogs().errors.clear();
    CycleWindow().StartDocument({Path(name)});
    ASSERT_EQ(Dialogs().errors.size(), 1u);
    EXPECT_EQ(Dialogs().errors[0], by_open);
    EXPECT_EQ(Title(), QStringLiteral("Untitled[*] - Velmora"));
    EXPECT_FALSE(Marked());
  }
  Dialogs().errors.clear();

  // Handed over with unsaved changes: asked first; Cancel keeps everything.
  Find<QSpinBox>("seNoise")->setValue(4);
  Dialogs().answers.push_back(QMessageBox::Cancel);
  CycleWindow().OpenHandedOver({Path("given.sym")});
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Dialogs().questions[0], QStringLiteral("Save changes to Untitled?"));
  EXPECT_EQ(Title(), QStringLiteral("Untitled[*] - Velmora"));
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 4);

  // Several files: the first opens, the others are named in a message.
  Dialogs().answers.push_back(QMessageBox::Discard);
  CycleWindow().OpenHandedOver({Path("given.sym"), Path("second.sym"), Path("third.sym")});
  EXPECT_EQ(Title(), QStringLiteral("given[*] - Velmora"));
  EXPECT_FALSE(Marked());
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 9);
  ASSERT_EQ(Dialogs().messages.size(), 1u);
  EXPECT_TRUE(Dialogs().messages[0].contains(Path("second.sym")) && Dialogs().messages[0].contains(Path("third.sym")))
      << Dialogs().messages[0].toStdString();
  EXPECT_FALSE(Dialogs().messages[0].contains(Path("given.sym")));
  EXPECT_TRUE(Dialogs().errors.empty());
  Find<QSpinBox>("seNoise")->setValue(0);
  FreshDocument();
}

TEST_F(DocumentTest, ASavedSymbolOpensToTheSamePicturePixelForPixelInOneRendering) {
  Find<QCheckBox>("cbShadow")->setChecked(true);
  Find<QCheckBox>("cbGradual")->setChecked(true);
  Find<QSpinBox>("seAngle")->setValue(25);
  Find<QSpinBox>("seFontSize")->setValue(150);
  Find<QSpinBox>("seShadowBlur")->setValue(12);
  Find<QCheckBox>("cbOutline")->setChecked(true);
  TheLabel().SetCaption(u"爱");
  const QImage saved = LabelPicture();
  Save(Path("love.sym"));

  CycleWindow().dxBarNewClick();
  ASSERT_NE(LabelPicture(), saved);
  const std::int64_t renders = Renders();
  Open(Path("love.sym"));
  ASSERT_TRUE(Dialogs().errors.empty()) << Dialogs().errors[0].toStdString();
  EXPECT_EQ(Renders() - renders, 1);
  EXPECT_EQ(LabelPicture(), saved);
  EXPECT_EQ(TheLabel().Caption(), std::u16string(u"爱"));
  // The panel and its groups show the opened symbol.
  EXPECT_EQ(Find<QSpinBox>("seAngle")->value(), 25);
  EXPECT_TRUE(Find<QWidget>("seShadowBlur")->isEnabled());
  EXPECT_EQ(Find<QSpinBox>("dxbOtherAngle")->value(), 25);
}

TEST_F(DocumentTest, NewClearsTheTextAndAppliesTheDefaultEffect) {
  Find<QSpinBox>("seNoise")->setValue(90);
  Find<QCheckBox>("cbShadow")->setChecked(true);
  TheLabel().SetCaption(u"爱");
  const std::int64_t renders = Renders();
  Dialogs().answers.push_back(QMessageBox::Discard);
  CycleWindow().dxBarNewClick();
  EXPECT_EQ(Renders() - renders, 1);
  EXPECT_TRUE(TheLabel().Caption().empty());
  EXPECT_EQ(Fx().Noise(), 0);
  EXPECT_FALSE(Fx().Shadow()->Enabled());
  EXPECT_EQ(Fx().Shadow()->Blur(), 88);
  EXPECT_EQ(TheLabel().Font().Height(), -133);
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 0);
  EXPECT_FALSE(Find<QWidget>("seShadowBlur")->isEnabled());
  EXPECT_EQ(Title(), QStringLiteral("Untitled[*] - Velmora"));
  EXPECT_FALSE(Marked());
  TheLabel().SetCaption(u"国");
}

TEST_F(DocumentTest, RefusedOrDamagedFilesAreReportedAndNeverCrash) {
  Save(Path("good.sym"));
  const std::string good = ReadAll(Path("good.sym"));
  ASSERT_FALSE(good.empty());
  const QImage before = LabelPicture();

  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
  };
  std::vector<Case> cases = {
      {"empty", "", false},
      {"binary", std::string("\x00\xff\x10\x80\x7f", 5), false},
      {"enormous", std::string(3 * 1024 * 1024, 'x'), false},
      {"truncated header", good.substr(0, 10), false},
      {"out of range", good + "\n[Effect]\nAngle=99999\n", false},
      {"unknown keys", good + "\n[Later]\nSparkle=1\n", true},
  };
  // Mutations of the good file: cuts, flipped bytes, inserted lines.
  std::mt19937 random(20240611);
  for (int i = 0; i < 40; ++i) {
    std::string bytes = good;
    switch (i % 3) {
      case 0: bytes.resize(random() % bytes.size()); break;
      case 1: bytes[random() % bytes.size()] = static_cast<char>(random() % 256); break;
      default: bytes.insert(random() % bytes.size(), "\nSize=-1\n"); break;
    }
    cases.push_back({"mutation", bytes, true});
  }
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(n));
    const QString path = Path(("case" + std::to_string(n++) + ".sym").c_str());
    WriteAll(path, c.bytes);
    Dialogs().errors.clear();
    Open(path);
    EXPECT_FALSE(CycleWindow().Updating);
    EXPECT_FALSE(CycleWindow().FxLabel()->Updating());
    if (std::string(c.name) != "mutation") {
      EXPECT_EQ(Dialogs().errors.empty(), c.loads) << (Dialogs().errors.empty() ? "" : Dialogs().errors[0].toStdString());
      if (!c.loads) {
        // The file and the caption stay those of the symbol shown.
        EXPECT_EQ(CycleWindow().Document()->FilePath(), Path("good.sym"));
        EXPECT_EQ(Title(), QStringLiteral("good[*] - Velmora"));
        EXPECT_EQ(LabelPicture(), before);
      }
    } else if (!Dialogs().errors.empty()) {
      // A refusal says what is wrong.
      EXPECT_GT(Dialogs().errors[0].size(), 20);
    }
    Open(Path("good.sym"));
  }
  // The window still works.
  const std::int64_t renders = Renders();
  Find<QSpinBox>("seNoise")->setValue(Find<QSpinBox>("seNoise")->value() + 1);
  EXPECT_EQ(Renders() - renders, 1);
  Find<QSpinBox>("seNoise")->setValue(0);
}

TEST_F(DocumentTest, SaveAndExportFailuresKeepTheOldFile) {
  // A folder that is a regular file: nothing can be created in it.
  WriteAll(Path("plain"), "not a folder");
  Save(Path("plain/x.sym"));
  ASSERT_EQ(Dialogs().errors.size(), 1u);
  Dialogs().fileAnswers.push_back(Path("plain/x.bmp"));
  CycleWindow().dxBarSaveToBmpClick();
  ASSERT_EQ(Dialogs().errors.size(), 2u);
  EXPECT_TRUE(Dialogs().errors[1].contains(QStringLiteral("x.bmp"))) << Dialogs().errors[1].toStdString();

  // A full disk (a file size limit): the old files stay intact.
  WriteAll(Path("old.sym"), "old symbol");
  WriteAll(Path("old.bmp"), "old picture");
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit limit = old_limit;
  limit.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &limit);
  Save(Path("old.sym"));
  Dialogs().fileAnswers.push_back(Path("old.bmp"));
  CycleWindow().dxBarSaveToBmpClick();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_EQ(Dialogs().errors.size(), 4u);
  EXPECT_EQ(ReadAll(Path("old.sym")), "old symbol");
  EXPECT_EQ(ReadAll(Path("old.bmp")), "old picture");
  EXPECT_FALSE(CycleWindow().Updating);
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

TEST_F(DocumentTest, ExportsAreTheLabelsPictureAtItsSize) {
  const TBitmap& bitmap = TheLabel().Bitmap();
  Dialogs().fileAnswers.push_back(Path("picture"));  // typed without extension
  CycleWindow().dxBarSaveToBmpClick();
  ASSERT_TRUE(Dialogs().errors.empty()) << Dialogs().errors[0].toStdString();
  EXPECT_EQ(Dialogs().fileRequests[0].name, QStringLiteral("dlgSavePicture"));
  EXPECT_EQ(Dialogs().fileRequests[0].filter, QStringLiteral("Symbol Files (*.bmp)"));
  EXPECT_EQ(Dialogs().fileRequests[0].defaultSuffix, QStringLiteral("bmp"));
  const std::string bmp = ReadAll(Path("picture.bmp"));
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(U32(bmp, 18), static_cast<std::uint32_t>(bitmap.Width()));
  EXPECT_EQ(U32(bmp, 22), static_cast<std::uint32_t>(bitmap.Height()));
  EXPECT_EQ(static_cast<std::uint8_t>(bmp[28]), 24);
  EXPECT_EQ(QImage(Path("picture.bmp")).convertToFormat(QImage::Format_RGB888), BitmapToImage(bitmap));

  // A name outside any code page survives.
  Dialogs().fileAnswers.push_back(Path("符号 ü"));
  CycleWindow().dxBarSaveToBmpClick();
  EXPECT_TRUE(QFile::exists(Path("符号 ü.bmp")));

  // PNG, plain and with the background made transparent.
  Dialogs().fileAnswers.push_back(Path("plain"));
  CycleWindow().dxBarSaveToPngClick(false);
  Dialogs().fileAnswers.push_back(Path("clear"));
  CycleWindow().dxBarSaveToPngClick(true);
  ASSERT_TRUE(Dialogs().errors.empty()) << Dialogs().errors[0].toStdString();
  const QImage plain(Path("plain.png")), clear(Path("clear.png"));
  // The PNG declares its colours sRGB; its pixels are the picture's.
  QImage plainPixels = plain.convertToFormat(QImage::Format_RGB888);
  plainPixels.setColorSpace(QColorSpace());
  EXPECT_EQ(plainPixels, BitmapToImage(bitmap));
  ASSERT_EQ(clear.size(), plain.size());
  EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);  // the background
  EXPECT_EQ(qAlpha(plain.pixel(0, 0)), 255);
  // The black strokes are opaque black in the transparent picture too.
  int strokes = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (QColor(plain.pixel(x, y)) == Qt::black) {
        ++strokes;
        EXPECT_EQ(clear.pixel(x, y), qRgba(0, 0, 0, 255)) << x << "," << y;
      }
  EXPECT_GT(strokes, 100);
}

TEST_F(DocumentTest, PrintShowsTheLabelsPictureInThePreview) {
  CycleWindow().dxBarPrintClick();
  ASSERT_EQ(Dialogs().previews, 1);
  // The symbol the preview prints is the label's: at scale 1 its very picture.
  EXPECT_EQ(Dialogs().previewScreenSize, QSize(TheLabel().Bitmap().Width(), TheLabel().Bitmap().Height()));
  EXPECT_EQ(Dialogs().previewPicture.convertToFormat(QImage::Format_RGB888), BitmapToImage(TheLabel().Bitmap()));
  // Centred in the printable area of 718.4094 x 1047.4094 units (A4 less
  // 10 mm margins); too wide or too high starts at the edge.
  const QPointF centred = PrintPlacement(133, 161);
  EXPECT_NEAR(centred.x(), 292.7047, 1e-9);
  EXPECT_NEAR(centred.y(), 443.2047, 1e-9);
  EXPECT_DOUBLE_EQ(PrintPlacement(900, 161).x(), 0);
  EXPECT_NEAR(PrintPlacement(900, 161).y(), 443.2047, 1e-9);
  EXPECT_DOUBLE_EQ(PrintPlacement(133, 1123).y(), 0);
}

TEST_F(DocumentTest, CopyAndItsKeys) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  CycleWindow().CopyToClipboard();
  const QImage copied = clipboard->image();
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB888), BitmapToImage(TheLabel().Bitmap()));
  // Later renderings do not reach the copy.
  Find<QSpinBox>("seAngle")->setValue(40);
  EXPECT_EQ(clipboard->image(), copied);
  Find<QSpinBox>("seAngle")->setValue(0);

  struct Case {
    const char* keys;
    int key;
    Qt::KeyboardModifiers shift;
    bool copies;
  };
  const Case cases[] = {
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, true},
      {"Ctrl+Shift+C", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false},
      {"Ctrl+Alt+C", Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, false},
      {"C", Qt::Key_C, Qt::NoModifier, false},
      {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    clipboard->setText(QStringLiteral("text"));
    CycleWindow().FormKeyUp(c.key, c.shift);
    EXPECT_EQ(!clipboard->image().isNull(), c.copies);
  }
  // A text field with selected text copies its text; the picture does not
  // replace it. Without a selection the picture is copied again.
  auto* dictionary = Find<QDockWidget>("dpDictionary");
  auto* word = Find<QLineEdit>("edWord");
  dictionary->raise();  // edWord's panel lies behind the symbol library
  QApplication::setActiveWindow(&CycleWindow());
  word->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), word);
  word->setText(QStringLiteral("hello"));
  word->selectAll();
  clipboard->setText(QStringLiteral("hello"));
  CycleWindow().FormKeyUp(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), QStringLiteral("hello"));
  EXPECT_TRUE(clipboard->image().isNull());
  word->deselect();
  CycleWindow().FormKeyUp(Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(clipboard->image().isNull());
  word->clear();
  Find<QDockWidget>("dpSymbolLibrary")->raise();
  // The application shortcut lives in this window only.
  auto* copy = Find<QAction>("dxBCopyClipBoard");
  EXPECT_EQ(copy->shortcutContext(), Qt::WindowShortcut);
  EXPECT_EQ(copy->shortcut(), QKeySequence(QKeySequence::Copy));
  // Export PNG sits beside Export BMP.
  EXPECT_NE(CycleWindow().findChild<QAction*>(QStringLiteral("dxBarSaveToPng")), nullptr);
}

}  // namespace
