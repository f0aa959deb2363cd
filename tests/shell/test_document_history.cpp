// The document's history in the window with the real scripts: undo and
// redo of every row of the settings table and of the texture picture (the
// value back on the label and in the controls, one rendering per step),
// merged runs in one spin edit, New and Open undone, the recent files, the
// recovery copy after a killed run, an end by a signal, and the settings
// and default effect that a second window finds.

#include "cycle_window.h"

#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QUndoStack>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "effect_schema.h"
#include "end_signals.h"
#include "platform/properties.h"
#include "widgets/color_swatch.h"
#include "widgets/picture_box.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace {

TSymbolDocument& Document() { return *CycleWindow().Document(); }
QUndoStack& History() { return *Document().UndoStack(); }
bool Marked() { return CycleWindow().isWindowModified(); }

void Trigger(const char* action) { Find<QAction>(action)->trigger(); }

// An untitled symbol without unsaved changes.
void FreshDocument() {
  Dialogs().answers.push_back(QMessageBox::Discard);
  CycleWindow().dxBarNewClick();
  Dialogs().questions.clear();
  Dialogs().answers.clear();
}

// What the label holds for a row, as text (the texture box's file for the
// picture, the gallery's choice for the style).
std::string LabelValue(const TSettingRow& row) {
  if (row.Kind == TSettingKind::Picture) return Find<TPictureBox>("imTexturePreview")->fileName().toStdString();
  if (!row.HasPath()) return std::to_string(CycleWindow().StyleGallery()->SelectedIndex());
  return PropValueText(GetPropertyPath(TheLabel(), row.Path));
}

// What the row's panel control shows, as text ("" for a row without one).
std::string PanelValue(const TSettingRow& row) {
  if (!row.OnPanel() && row.Choices.empty()) return "";
  if (row.Kind == TSettingKind::Enumeration) {
    for (const TSettingChoice& choice : row.Choices)
      if (Find<QRadioButton>(choice.PanelControl)->isChecked()) return choice.Name;
    return "none";
  }
  QObject* control = Find<QObject>(row.PanelControl);
  if (auto* spin = qobject_cast<QSpinBox*>(control)) return std::to_string(spin->value());
  if (auto* check = qobject_cast<QCheckBox*>(control)) return check->isChecked() ? "1" : "0";
  if (auto* swatch = qobject_cast<ColorSwatch*>(control)) return std::to_string(swatch->color());
  return "";
}

QString Bitmap(const QString& name, QColor colour) {
  QImage image(8, 8, QImage::Format_RGB888);
  image.fill(colour);
  const QString path = QDir(TestHome()).filePath(name);
  EXPECT_TRUE(image.save(path, "BMP"));
  return path;
}

// Changes a row through its control as the user does; false for a row that
// has no control of its own (the font face comes with the style).
bool ChangeThroughControl(const TSettingRow& row) {
  const std::string key = row.Key;
  if (key == "Text") {
    CycleWindow().ChangeMainText(u"爱");
    return true;
  }
  if (key == "Style") {
    TStyleCombo* combo = CycleWindow().StyleCombo();
    combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    return true;
  }
  if (row.Kind == TSettingKind::Picture) {
    Dialogs().fileAnswers.push_back(Bitmap(QStringLiteral("texture.bmp"), Qt::red));
    Find<QPushButton>("btnOpenPic")->click();
    return true;
  }
  if (row.Kind == TSettingKind::Enumeration) {
    for (const TSettingChoice& choice : row.Choices)
      if (!Find<QRadioButton>(choice.PanelControl)->isChecked()) {
        Find<QRadioButton>(choice.PanelControl)->setChecked(true);
        return true;
      }
    return false;
  }
  QObject* control = *row.PanelControl ? Find<QObject>(row.PanelControl) : nullptr;
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->value() + 1);
    return true;
  }
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    check->setChecked(!check->isChecked());
    return true;
  }
  if (auto* swatch = qobject_cast<ColorSwatch*>(control)) {
    Dialogs().colorAnswer = swatch->color() == 0x123456 ? 0x654321 : 0x123456;
    CycleWindow().spShadowMouseDown(swatch, Qt::LeftButton);
    return true;
  }
  return false;
}

class HistoryTest : public CycleTest {
 protected:
  void SetUp() override {
    CycleTest::SetUp();
    CycleWindow().show();
    FreshDocument();
    // New leaves no text; a symbol shows what the settings do.
    CycleWindow().ChangeMainText(u"国");
    QApplication::processEvents();
  }
};

TEST_F(HistoryTest, EveryRowOfTheSettingsTableUndoesAndRedoesWithOneRendering) {
  // Switched on, every group's values show in the picture.
  for (const char* group : {"cbShadow", "cbGradual", "cbTexture"}) Find<QCheckBox>(group)->setChecked(true);
  QApplication::processEvents();
  int rows = 0;
  for (const TSettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.Key);
    const std::string label_before = LabelValue(row), panel_before = PanelValue(row);
    const int steps = History().index();
    if (!ChangeThroughControl(row)) continue;
    QApplication::processEvents();
    ++rows;
    ASSERT_NE(LabelValue(row), label_before);
    const std::string label_after = LabelValue(row), panel_after = PanelValue(row);
    ASSERT_EQ(History().index(), steps + 1);
    EXPECT_TRUE(Marked());
    // The menu says what it undoes.
    const QString name = !row.HasPath() ? QStringLiteral("Style") : SettingName(row.Key);
    EXPECT_EQ(Find<QAction>("dxBarUndo")->text(), QStringLiteral("&Undo ") + name);

    std::int64_t renders = Renders();
    Trigger("dxBarUndo");
    EXPECT_EQ(Renders() - renders, 1);
    EXPECT_EQ(LabelValue(row), label_before);
    EXPECT_EQ(PanelValue(row), panel_before);
    EXPECT_EQ(Find<QAction>("dxBarRedo")->text(), QStringLiteral("&Redo ") + name);
    renders = Renders();
    Trigger("dxBarRedo");
    EXPECT_EQ(Renders() - renders, 1);
    EXPECT_EQ(LabelValue(row), label_after);
    EXPECT_EQ(PanelValue(row), panel_after);
    // A tool bar item of the row shows the restored value too.
    if (row.OnBar() && row.Kind == TSettingKind::Integer && row.HasPath()) {
      const auto* bar = Find<QSpinBox>(row.BarItem);
      EXPECT_EQ(std::to_string(bar->value()), panel_after);
    }
    // Undo and redo add no steps of their own.
    EXPECT_EQ(History().index(), steps + 1);
    // The next row starts from the same settings (every group on).
    Trigger("dxBarUndo");
  }
  EXPECT_GE(rows, 26);  // every row but the font face, which comes with the style
  EXPECT_TRUE(Dialogs().errors.empty()) << Dialogs().errors[0].toStdString();

  // Ten steps undone and redone: the same picture again.
  // (Noise and spray draw new random dots at every rendering.)
  for (const char* spin : {"seAngle", "seBlur", "seFontSize", "seOffsetX", "seShadowAlpha"})
    for (int i = 0; i < 2; ++i) {
      Find<QSpinBox>(spin)->setValue(Find<QSpinBox>(spin)->value() + (i + 1));
      CycleWindow().setFocus();
      QApplication::processEvents();
    }
  const QImage changed = LabelPicture();
  for (int i = 0; i < 10; ++i) Trigger("dxBarUndo");
  EXPECT_NE(LabelPicture(), changed);
  for (int i = 0; i < 10; ++i) Trigger("dxBarRedo");
  EXPECT_EQ(LabelPicture(), changed);
  // Undoing everything reaches the start of the symbol, unmarked.
  while (History().index() > 1) Trigger("dxBarUndo");
  EXPECT_EQ(History().undoText(), QStringLiteral("New"));
  EXPECT_TRUE(TheLabel().Caption().empty());
  EXPECT_FALSE(Marked());
}

TEST_F(HistoryTest, ClearingTheTexturePictureIsAStepToo) {
  Find<QCheckBox>("cbTexture")->setChecked(true);
  // A spin edit in hand does not make the buttons' steps one run.
  QApplication::setActiveWindow(&CycleWindow());
  Find<QSpinBox>("seNoise")->setFocus();
  QApplication::processEvents();
  Dialogs().fileAnswers.push_back(Bitmap(QStringLiteral("stone.bmp"), Qt::darkGray));
  Find<QPushButton>("btnOpenPic")->click();
  const QImage textured = LabelPicture();
  Find<QPushButton>("btnClearPic")->click();
  QApplication::processEvents();
  EXPECT_TRUE(Find<TPictureBox>("imTexturePreview")->isEmpty());
  EXPECT_EQ(History().undoText(), QStringLiteral("Texture Picture"));
  Trigger("dxBarUndo");
  EXPECT_FALSE(Find<TPictureBox>("imTexturePreview")->isEmpty());
  EXPECT_EQ(LabelPicture(), textured);
  EXPECT_EQ(History().undoText(), QStringLiteral("Texture Picture"));
  CycleWindow().setFocus();
}

TEST_F(HistoryTest, TypingOrDraggingInOneSpinEditIsOneStep) {
  auto* blur = Find<QSpinBox>("seShadowBlur");
  Find<QCheckBox>("cbShadow")->setChecked(true);
  QApplication::processEvents();
  const int before = blur->value();
  QApplication::setActiveWindow(&CycleWindow());
  blur->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(blur->hasFocus());
  const int steps = History().count();
  for (int value : {1, 12, 13, 14, 15}) {
    blur->setValue(value);
    QApplication::processEvents();
  }
  EXPECT_EQ(History().count(), steps + 1);
  EXPECT_EQ(Find<QAction>("dxBarUndo")->text(), QStringLiteral("&Undo Shadow Blur"));
  const std::int64_t renders = Renders();
  Trigger("dxBarUndo");
  EXPECT_EQ(Renders() - renders, 1);
  EXPECT_EQ(blur->value(), before);
  EXPECT_EQ(Find<QSpinBox>("dxbBlur")->value(), before);
  // Ctrl+Z in the spin edit is the document's Undo, not the edit's own.
  Trigger("dxBarRedo");
  EXPECT_EQ(blur->value(), 15);
  QKeyEvent undo_key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  QKeyEvent override_key(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(QApplication::sendEvent(blur, &override_key) && override_key.isAccepted());

  // Another control in hand: a new step.
  auto* alpha = Find<QSpinBox>("seShadowAlpha");
  alpha->setFocus();
  QApplication::processEvents();
  alpha->setValue(alpha->value() + 3);
  blur->setFocus();
  QApplication::processEvents();
  blur->setValue(20);
  QApplication::processEvents();
  EXPECT_EQ(History().count(), steps + 3);
  CycleWindow().setFocus();
}

TEST_F(HistoryTest, TheSymbolTextIsAStepWhereverItComesFromAndTypingMerges) {
  CycleWindow().ChangeMainText(u"水");
  QApplication::processEvents();
  EXPECT_EQ(History().undoText(), QStringLiteral("Symbol Text"));
  // A script sets the caption.
  host->Execute("spam.MainForm.FxLabel1.Caption = u'\\u706b'\n");
  QApplication::processEvents();
  EXPECT_EQ(History().undoText(), QStringLiteral("Symbol Text"));
  const int steps = History().count();
  // Typed into the symbol field: one step for the run.
  auto* field = Find<QLineEdit>("edSymbol");
  QApplication::setActiveWindow(&CycleWindow());
  field->setFocus();
  QApplication::processEvents();
  for (const char16_t* text : {u"一", u"一二", u"一二三"}) {
    field->setText(QString::fromStdU16String(text));
    CycleWindow().edSymbolApply();
    QApplication::processEvents();
  }
  EXPECT_EQ(TheLabel().Caption(), std::u16string(u"一二三"));
  EXPECT_EQ(History().count(), steps + 1);
  // The same setting from elsewhere while the field is in hand: a step of
  // its own.
  host->Execute("spam.MainForm.FxLabel1.Caption = u'\\u6728'\n");
  QApplication::processEvents();
  EXPECT_EQ(History().count(), steps + 2);
  Trigger("dxBarUndo");
  EXPECT_EQ(TheLabel().Caption(), std::u16string(u"一二三"));
  Trigger("dxBarUndo");
  EXPECT_EQ(TheLabel().Caption(), std::u16string(u"火"));
  Trigger("dxBarUndo");
  EXPECT_EQ(TheLabel().Caption(), std::u16string(u"水"));
  CycleWindow().setFocus();
}

TEST_F(HistoryTest, NewAndOpenAreUndoneWithTheirFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("fire.sym"));
  Find<QSpinBox>("seNoise")->setValue(21);
  CycleWindow().ChangeMainText(u"火");
  Dialogs().fileAnswers.push_back(path);
  CycleWindow().dxBarSaveAsClick();
  ASSERT_TRUE(QFileInfo::exists(path));
  FreshDocument();
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 0);
  // Undo New: the saved symbol again, with its file, not modified.
  Trigger("dxBarUndo");
  EXPECT_EQ(Document().FilePath(), path);
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 21);
  EXPECT_EQ(TheLabel().Caption(), std::u16string(u"火"));
  EXPECT_FALSE(Marked());
  EXPECT_EQ(CycleWindow().windowTitle(), QStringLiteral("fire[*] - Velmora"));
  Trigger("dxBarRedo");
  EXPECT_TRUE(Document().FilePath().isEmpty());
  EXPECT_TRUE(TheLabel().Caption().empty());

  Find<QSpinBox>("seAngle")->setValue(30);
  Dialogs().answers.push_back(QMessageBox::Discard);
  Dialogs().fileAnswers.push_back(path);
  CycleWindow().dxBarOpenSymFileClick();
  EXPECT_EQ(History().undoText(), QStringLiteral("Open fire.sym"));
  EXPECT_EQ(Find<QSpinBox>("seAngle")->value(), 0);
  const std::int64_t renders = Renders();
  Trigger("dxBarUndo");
  EXPECT_EQ(Renders() - renders, 1);
  // The symbol before the Open, untitled, with its unsaved change.
  EXPECT_EQ(Find<QSpinBox>("seAngle")->value(), 30);
  EXPECT_TRUE(Document().FilePath().isEmpty());
  EXPECT_TRUE(Marked());
}

TEST_F(HistoryTest, OpenRecentListsTheNewestEightAndDropsMissingFiles) {
  QTemporaryDir dir;
  QStringList files;
  for (int i = 0; i < 10; ++i) {
    files << dir.filePath(QStringLiteral("recent%1.sym").arg(i));
    Dialogs().fileAnswers.push_back(files.back());
    CycleWindow().dxBarSaveAsClick();
  }
  QStringList expected;
  for (int i = 9; i >= 2; --i) expected << files[i];
  EXPECT_EQ(CycleWindow().RecentFiles(), expected);
  // The menu shows them by name, newest first, each with a digit.
  auto* menu = Find<QMenu>("dxBarOpenRecent");
  emit menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 8);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&1 recent9.sym"));
  EXPECT_EQ(menu->actions()[0]->toolTip(), files[9]);

  // Opening one makes it the newest.
  FreshDocument();
  menu->actions()[3]->trigger();
  EXPECT_EQ(Document().FilePath(), files[6]);
  EXPECT_EQ(CycleWindow().RecentFiles().front(), files[6]);
  // One that is gone is dropped, with a message.
  QFile::remove(files[5]);
  CycleWindow().OpenRecentFile(files[5]);
  ASSERT_EQ(Dialogs().messages.size(), 1u);
  EXPECT_TRUE(Dialogs().messages[0].contains(files[5]));
  EXPECT_FALSE(CycleWindow().RecentFiles().contains(files[5]));
  EXPECT_EQ(Document().FilePath(), files[6]);
}

// ------------------------------------------------------- child processes

// This test program again, running one test as a child: it shares the
// parent's folders for settings and recovery copies.
struct Child {
  explicit Child(const char* role) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_TEST_CHILD"), QLatin1String(role));
    env.insert(QStringLiteral("VELMORA_TEST_HOME"), TestHome());
    env.insert(QStringLiteral("VELMORA_RECOVERY_INTERVAL"), QStringLiteral("100"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // One quick test to run, so that the environment (the child's role) is
    // set up at all.
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=HistoryTest.OpenRecentListsTheNewestEightAndDropsMissingFiles")});
  }
  ~Child() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  bool WaitFor(const QByteArray& text, int timeout_ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!output.contains(text)) {
      if (clock.hasExpired(timeout_ms) || process.state() == QProcess::NotRunning) return false;
      process.waitForReadyRead(100);
      output += process.readAll();
    }
    return true;
  }
  QProcess process;
  QByteArray output;
};

TEST_F(HistoryTest, AKilledRunsUnsavedSymbolIsRestoredAtTheNextStart) {
  FreshDocument();
  Child child("recovery");
  ASSERT_TRUE(child.WaitFor("recovery copy written")) << child.output.toStdString();
  child.process.kill();
  ASSERT_TRUE(child.process.waitForFinished(5000));
  const auto left = Document().Recovery().LeftOvers();
  ASSERT_EQ(left.size(), 1u);

  // The next start offers it; Restore brings it back as an untitled,
  // modified symbol.
  Dialogs().answers.push_back(QMessageBox::Yes);
  const std::int64_t renders = Renders();
  CycleWindow().OfferRecovery();
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_TRUE(Dialogs().questions[0].contains(QStringLiteral("Restore"))) << Dialogs().questions[0].toStdString();
  EXPECT_EQ(Renders() - renders, 1);
  EXPECT_EQ(TheLabel().Caption(), std::u16string(u"爱"));
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 77);
  EXPECT_TRUE(Document().FilePath().isEmpty());
  EXPECT_TRUE(Marked());
  EXPECT_FALSE(QFileInfo::exists(left[0].copy));
  // This run keeps its own copy from now on; undo goes back to the start.
  EXPECT_TRUE(Document().Recovery().Exists());
  EXPECT_EQ(History().undoText(), QStringLiteral("Restore"));
  Trigger("dxBarUndo");
  EXPECT_FALSE(Marked());
  EXPECT_FALSE(Document().Recovery().Exists());
}

TEST_F(HistoryTest, ADamagedRecoveryCopyIsDroppedWithANoteInTheConsole) {
  FreshDocument();
  const QString folder = Document().Recovery().Folder();
  QDir().mkpath(folder);
  const QString copy = folder + QStringLiteral("/recovery-999999999.sym");
  QFile file(copy);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a symbol \x01\x02");
  file.close();
  Dialogs().answers.push_back(QMessageBox::Yes);
  const QImage before = LabelPicture();
  CycleWindow().OfferRecovery();
  EXPECT_TRUE(Dialogs().errors.empty());
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_EQ(LabelPicture(), before);
  EXPECT_FALSE(Marked());
  EXPECT_TRUE(Find<QPlainTextEdit>("Memo1")->toPlainText().contains(QStringLiteral("could not be read")));
  // Discard drops a copy without opening it.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Velmora Symbol]\nVersion=1\n");
  file.close();
  Dialogs().answers.push_back(QMessageBox::Discard);
  CycleWindow().OfferRecovery();
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_FALSE(Marked());
}

TEST_F(HistoryTest, ASignalEndsWithoutAskingAndKeepsTheCopyOfUnsavedChanges) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    Child child("signal");
    ASSERT_TRUE(child.WaitFor("changed")) << child.output.toStdString();
    ::kill(static_cast<pid_t>(child.process.processId()), signal_number);
    ASSERT_TRUE(child.process.waitForFinished(15000)) << child.output.toStdString();
    child.output += child.process.readAll();
    EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.process.exitCode(), signal_number);
    EXPECT_TRUE(child.output.contains("questions 0")) << child.output.toStdString();
    const auto left = Document().Recovery().LeftOvers();
    ASSERT_EQ(left.size(), 1u);
    QFile copy(left[0].copy);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().contains("Noise=66"));
    TRecoveryCopy::Discard(left[0]);
  }
}

TEST_F(HistoryTest, ASecondWindowRestoresTheLayoutStyleAndDefaultEffect) {
  CycleWindow().resize(CycleWindow().minimumWidth() + 40, CycleWindow().height());
  const QSize size = CycleWindow().size();
  ASSERT_NE(size.width(), 791);
  CycleWindow().StyleCombo()->setCurrentIndex(2);
  Find<QSpinBox>("seNoise")->setValue(55);
  Find<QCheckBox>("cbOutline")->setChecked(true);
  Trigger("dxbUseAsDefault");
  Find<QSpinBox>("seNoise")->setValue(1);
  Dialogs().answers.push_back(QMessageBox::Discard);
  ASSERT_TRUE(CycleWindow().close());
  CycleWindow().show();
  // New in this window applies the default effect at once.
  FreshDocument();
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 55);

  qputenv("VELMORA_TEST_WIDTH", QByteArray::number(size.width()));
  Child child("second window");
  qunsetenv("VELMORA_TEST_WIDTH");
  ASSERT_TRUE(child.process.waitForFinished(60000));
  child.output += child.process.readAll();
  EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.process.exitCode(), 0) << child.output.toStdString();
  EXPECT_TRUE(child.output.contains("second window: as kept")) << child.output.toStdString();
}

// ------------------------------------------------------- the child roles

// Before any test, a child (VELMORA_TEST_CHILD) plays its role and ends.
class ChildRoles : public ::testing::Environment {
 public:
  void SetUp() override {
    const QString role = qEnvironmentVariable("VELMORA_TEST_CHILD");
    if (role.isEmpty()) return;
    if (!CycleWindow().Started()) Fail("no window: " + CycleWindow().StartError().toStdString());
    if (role == QLatin1String("recovery")) Recovery();
    if (role == QLatin1String("signal")) EndBySignal();
    if (role == QLatin1String("second window")) SecondWindow();
    std::exit(0);
  }

 private:
  [[noreturn]] static void Fail(const std::string& what) {
    std::printf("child failed: %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
  }
  static void Check(bool condition, const char* what) {
    if (!condition) Fail(what);
  }

  // A symbol with unsaved changes whose recovery copy is written; then the
  // child waits to be killed.
  static void Recovery() {
    CycleWindow().ChangeMainText(u"爱");
    Find<QSpinBox>("seNoise")->setValue(77);
    QApplication::processEvents();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] {
      if (!Document().Recovery().Exists()) return;
      std::puts("recovery copy written");
      std::fflush(stdout);
    });
    tick.start(50);
    QApplication::exec();
  }

  // Unsaved changes, then the event loop until a signal ends it, wired as
  // the program wires it.
  static void EndBySignal() {
    TEndSignals end_signals;
    QObject::connect(&end_signals, &TEndSignals::endRequested, &CycleWindow(), [] { CycleWindow().EndWithoutAsking(); });
    QObject::connect(&CycleWindow(), &TfrmTavix::ended, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    Find<QSpinBox>("seNoise")->setValue(66);
    QApplication::processEvents();
    std::puts("changed");
    std::fflush(stdout);
    QApplication::exec();
    std::printf("questions %zu\n", Dialogs().questions.size());
    std::fflush(stdout);
    if (end_signals.Received()) TEndSignals::EndBySignal(end_signals.Received());
    Fail("the event loop ended without a signal");
  }

  // A second window, which finds what the first one kept.
  static void SecondWindow() {
    // The width as the first window had it (the height follows the rows
    // the tool bars need at that width).
    Check(CycleWindow().width() == qEnvironmentVariableIntValue("VELMORA_TEST_WIDTH"), "the window's width");
    Check(CycleWindow().StyleGallery()->SelectedIndex() == 2, "the style in the gallery");
    Check(CycleWindow().StyleCombo()->currentIndex() == 2, "the style in the tool bar");
    // The saved default effect: at the start and after New.
    Check(Find<QSpinBox>("seNoise")->value() == 55, "the default noise at the start");
    Check(Find<QCheckBox>("cbOutline")->isChecked(), "the default outline at the start");
    Check(!CycleWindow().isWindowModified(), "an unmodified start");
    Find<QSpinBox>("seNoise")->setValue(3);
    Dialogs().answers.push_back(QMessageBox::Discard);
    CycleWindow().dxBarNewClick();
    Check(TheLabel().Effect()->FontEffect()->Noise() == 55, "the default noise after New");
    Check(Find<QSpinBox>("seNoise")->value() == 55, "the default noise in the panel after New");
    Check(Find<QCheckBox>("cbOutline")->isChecked(), "the default outline after New");
    std::puts("second window: as kept");
    std::fflush(stdout);
  }
};

[[maybe_unused]] ::testing::Environment* const child_roles = ::testing::AddGlobalTestEnvironment(new ChildRoles);

}  // namespace
