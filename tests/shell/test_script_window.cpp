// The main window with the real scripts: what the start leaves behind, the
// console, spam.foo, script results and errors, the memo's line limit and
// the label reached through MainForm. One interpreter per process: the
// tests share one window.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTreeView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widgets/fx_label_widget.h"
#include "main_window.h"
#include "qt_app.h"
#include "program_folder.h"
#include "script_host.h"
#include "widgets/symbol_tree.h"

namespace {

// What the window's dialogs were asked to show.
struct Dialogs {
  std::vector<QString> errors, messages;
  std::vector<std::pair<QString, QString>> queries;  // title, prompt
  std::optional<QString> answer;
};

Dialogs& Seen() {
  static Dialogs dialogs;
  return dialogs;
}

// A program folder of this test's own with the real scripts and the built
// data: starting rewrites the scrambled files, which must not race with
// other programs started from the build folder at the same time.
QString ProgramFolder() {
  static QTemporaryDir folder;
  static const bool made = [] {
    return folder.isValid() && FillProgramFolder(folder.path(), {{"crypto.py", "gui.py"}, {}, true});
  }();
  EXPECT_TRUE(made);
  return folder.path();
}

TfrmTavix& Window() {
  static TfrmTavix* window = [] {
    TestApp();
    TfrmTavixOptions options;
    // As the program in that folder.
    options.programPath = (ProgramFolder() + QStringLiteral("/velmora")).toStdString();
    options.showError = [](const QString& text) { Seen().errors.push_back(text); };
    // Unsaved changes are let go without asking.
    options.ask = [](const QString&, int, int) { return int(QMessageBox::Discard); };
    options.showMessage = [](const QString& text) { Seen().messages.push_back(text); };
    options.queryInput = [](const QString& title, const QString& prompt) {
      Seen().queries.emplace_back(title, prompt);
      return Seen().answer;
    };
    return new TfrmTavix(nullptr, options);
  }();
  return *window;
}

template <typename T>
T* Get(const char* name) {
  return Window().findChild<T*>(QString::fromLatin1(name));
}

QPlainTextEdit* Memo() { return Get<QPlainTextEdit>("Memo1"); }
QLineEdit* Edit() { return Get<QLineEdit>("Edit1"); }

// Types a line into the console and presses Enter.
void Console(const QString& line) {
  Edit()->setText(line);
  Window().Edit1KeyDown(Qt::Key_Return);
}

class ScriptWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window().Started()) << Window().StartError().toStdString();
    host = Window().Scripts();
    ASSERT_NE(host, nullptr);
    Seen().errors.clear();
    Seen().messages.clear();
    Seen().queries.clear();
  }
  ScriptHost* host = nullptr;
};

TEST_F(ScriptWindowTest, StartLeavesTheWindowSetUpByTheScripts) {
  TfrmTavix& w = Window();
  EXPECT_FALSE(w.Updating);
  EXPECT_TRUE(w.StartError().isEmpty());
  // Hidden by the start: the test button, the console, the font name edit.
  EXPECT_TRUE(Get<QWidget>("btntestbtn")->isHidden());
  EXPECT_TRUE(Get<QWidget>("dxDockPanel4")->isHidden());
  EXPECT_TRUE(Get<QWidget>("edFontName")->isHidden());
  // GetFontName(0) reached the edit and the label.
  EXPECT_EQ(Get<QLineEdit>("edFontName")->text(), QStringLiteral("Noto Sans CJK SC"));
  EXPECT_EQ(w.FxLabel()->FontName(), "Noto Sans CJK SC");
  // The panel shows the label's stored settings and the tool bar the panel's.
  EXPECT_EQ(Get<QSpinBox>("seFontSize")->value(), 133);
  EXPECT_EQ(Get<QSpinBox>("dxbSize")->value(), 133);
  EXPECT_EQ(Get<QSpinBox>("seShadowBlur")->value(), 88);
  EXPECT_EQ(Get<QSpinBox>("dxbBlur")->value(), 88);
  EXPECT_EQ(Get<QSpinBox>("seOffsetX")->value(), 8);
  EXPECT_EQ(Get<QSpinBox>("dxbXOffset")->value(), 8);
  // The symbol tree is the view's model.
  ASSERT_NE(w.SymbolTree(), nullptr);
  EXPECT_EQ(Get<QTreeView>("vtrDictTree")->model(), w.SymbolTree());
  // Nothing went wrong while loading.
  EXPECT_FALSE(Memo()->toPlainText().contains(QStringLiteral("Traceback"))) << Memo()->toPlainText().toStdString();
}

TEST_F(ScriptWindowTest, GuiInitFillsTheSymbolTreeFromTheDictionary) {
  if (!VELMORA_HAVE_DICTIONARY) GTEST_SKIP() << "built without the dictionary database";
  // GuiInit filled the symbol tree through AddNode / AddSubNode / NodeMoveUp.
  TSymbolTreeModel* tree = Window().SymbolTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_GT(tree->rowCount(), 0);
  EXPECT_GT(tree->NodeCount(), 1000);
}

TEST_F(ScriptWindowTest, ConsoleReachesTheLabelThroughMainForm) {
  TFxLabel& label = Window().FxLabel()->Label();
  label.Effect()->FontEffect()->Shadow()->SetBlur(88);
  const std::int64_t renders = label.RenderCount();
  Console(QStringLiteral("MainForm = spam.MainForm"));
  // A switched-off shadow stays silent: switch it on first.
  Console(QStringLiteral("MainForm.FxLabel1.Effect.FontEffect.Shadow.Enabled = True"));
  const std::int64_t after_switch = label.RenderCount();
  EXPECT_GT(after_switch, renders);
  Console(QStringLiteral("MainForm.FxLabel1.Effect.FontEffect.Shadow.Blur = 10"));
  EXPECT_TRUE(Seen().errors.empty()) << Seen().errors.front().toStdString();
  EXPECT_EQ(label.Effect()->FontEffect()->Shadow()->Blur(), 10);
  EXPECT_GT(label.RenderCount(), after_switch);
  EXPECT_TRUE(Edit()->text().isEmpty());

  Console(QStringLiteral("MainForm.FxLabel1.Caption = u\"爱\""));
  EXPECT_EQ(label.Caption(), std::u16string(u"爱"));
  EXPECT_EQ(Window().FxLabel()->Caption(), std::u16string(u"爱"));
  Console(QStringLiteral("print(MainForm.FxLabel1.Caption)"));
  EXPECT_EQ(Memo()->document()->lastBlock().text(), QStringLiteral("爱"));
  Window().ChangeMainText(u"国");
  label.Effect()->FontEffect()->Shadow()->SetEnabled(false);
}

TEST_F(ScriptWindowTest, ConsoleClearRecallAndFailingLines) {
  Console(QStringLiteral("print('before clear')"));
  ASSERT_TRUE(Memo()->toPlainText().contains(QStringLiteral("before clear")));

  // Up recalls the last executed line, Down empties the edit.
  Window().Edit1KeyDown(Qt::Key_Up);
  EXPECT_EQ(Edit()->text(), QStringLiteral("print('before clear')"));
  Window().Edit1KeyDown(Qt::Key_Down);
  EXPECT_TRUE(Edit()->text().isEmpty());

  // Exactly "clear" empties the memo and is not executed.
  Console(QStringLiteral("clear"));
  EXPECT_TRUE(Memo()->toPlainText().isEmpty());
  EXPECT_TRUE(Seen().errors.empty());
  Window().Edit1KeyDown(Qt::Key_Up);
  EXPECT_EQ(Edit()->text(), QStringLiteral("print('before clear')"));

  // " clear" is a statement: an unexpected indent. The line stays, the
  // error is shown and the traceback is in the memo.
  Console(QStringLiteral(" clear"));
  EXPECT_EQ(Edit()->text(), QStringLiteral(" clear"));
  ASSERT_EQ(Seen().errors.size(), 1u);
  EXPECT_TRUE(Seen().errors[0].startsWith(QStringLiteral("IndentationError: unexpected indent"))) << Seen().errors[0].toStdString();
  EXPECT_TRUE(Memo()->toPlainText().contains(QStringLiteral("IndentationError")));
  // The console goes on working.
  Console(QStringLiteral("print(6 * 7)"));
  EXPECT_EQ(Memo()->document()->lastBlock().text(), QStringLiteral("42"));
}

TEST_F(ScriptWindowTest, FooShowsItsArgumentTupleAndInputAsksTheUser) {
  Console(QStringLiteral("print(repr(spam.foo('hi')))"));
  ASSERT_EQ(Seen().messages.size(), 1u);
  EXPECT_EQ(Seen().messages[0], QStringLiteral("('hi',)"));
  EXPECT_EQ(Memo()->document()->lastBlock().text(), QStringLiteral("None"));

  Seen().answer = QStringLiteral("typed line");
  Console(QStringLiteral("print('got ' + input())"));
  ASSERT_EQ(Seen().queries.size(), 1u);
  EXPECT_EQ(Seen().queries[0].first, QStringLiteral("Query for Python"));
  EXPECT_EQ(Seen().queries[0].second, QStringLiteral("Enter text"));
  EXPECT_EQ(Memo()->document()->lastBlock().text(), QStringLiteral("got typed line"));
}

TEST_F(ScriptWindowTest, ScriptResultsAreConverted) {
  host->Execute(
      "def _r_none(): return None\n"
      "def _r_bool(): return True\n"
      "def _r_int(): return -7\n"
      "def _r_float(): return 2.5\n"
      "def _r_str(): return 'abc'\n"
      "def _r_list(): return [u'\\u56fd', u'b', u'c']\n");
  using Array = ScriptValue::Array;
  struct Case {
    const char* function;
    ScriptValue expected;
  };
  const Case cases[] = {
      {"_r_none", ScriptValue{std::int64_t{0}}},
      {"_r_bool", ScriptValue{true}},
      {"_r_int", ScriptValue{std::int64_t{-7}}},
      {"_r_float", ScriptValue{2.5}},
      {"_r_str", ScriptValue{std::string("abc")}},
      {"_r_list", ScriptValue{Array{ScriptValue{std::string("国")}, ScriptValue{std::string("b")},
                                    ScriptValue{std::string("c")}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    EXPECT_EQ(host->EvaluateValue(std::string(c.function) + "()"), c.expected);
  }
  // The real contract functions, through their resolved references.
  EXPECT_EQ(ToString8(host->CallScript(ScriptFunction::GetFontName, {std::int64_t{1}})), "Noto Serif CJK SC");
  EXPECT_TRUE(ToString16(host->CallScript(ScriptFunction::GetFontDesc, {std::int64_t{0}})).starts_with(u"Hei"));
  EXPECT_EQ(host->Evaluate("FontManager.GetCount()"), "10");
  // The previews were rendered at start into temporary BMP files.
  EXPECT_TRUE(QFile::exists(QString::fromStdString(host->Evaluate("FontManager.GetPreviewFilname(0)"))));
}

TEST_F(ScriptWindowTest, TemporaryFilesOfTheScriptsAreListedForDeletion) {
  std::vector<std::string> files;
  host->EvaluateList("GetTempFiles()", files);
  const std::size_t before = files.size();
  host->Execute("_TEMP_FILES.append('/tmp/velmora-test-listed.bmp')\n");
  host->EvaluateList("GetTempFiles()", files);
  ASSERT_EQ(files.size(), before + 1);
  EXPECT_EQ(files.back(), "/tmp/velmora-test-listed.bmp");
  host->Execute("_TEMP_FILES.pop()\n");
}

TEST_F(ScriptWindowTest, MissingFunctionGivesMinusOne) {
  host->Execute("_saved_desc = GetFontDesc\ndel GetFontDesc\n");
  host->ResolveScriptFunctions();
  EXPECT_EQ(host->CallScript(ScriptFunction::GetFontDesc, {std::int64_t{0}}), ScriptValue{std::int64_t{-1}});
  host->Execute("GetFontDesc = _saved_desc\n");
  host->ResolveScriptFunctions();
  EXPECT_TRUE(ToString16(host->CallScript(ScriptFunction::GetFontDesc, {std::int64_t{0}})).starts_with(u"Hei"));
}

TEST_F(ScriptWindowTest, ScriptErrorInAHandlerIsShownAndTheProgramGoesOn) {
  host->Execute("_saved_refresh = RefreshControl\ndef RefreshControl():\n    raise ValueError('panel is broken')\n");
  host->ResolveScriptFunctions();
  Memo()->clear();
  // RefreshControls raises; a guarded handler shows the error.
  EXPECT_FALSE(Window().RunGuarded([] { Window().RefreshControls(); }));
  ASSERT_EQ(Seen().errors.size(), 1u);
  EXPECT_EQ(Seen().errors[0], QStringLiteral("ValueError: panel is broken"));
  EXPECT_TRUE(Memo()->toPlainText().contains(QStringLiteral("Traceback")));
  EXPECT_TRUE(Memo()->toPlainText().contains(QStringLiteral("panel is broken")));
  EXPECT_FALSE(Window().Updating);  // the cycle's flag is not left set

  // The real function again: the window works on.
  host->Execute("RefreshControl = _saved_refresh\n");
  host->ResolveScriptFunctions();
  EXPECT_TRUE(Window().RunGuarded([] { Window().RefreshControls(); }));
  EXPECT_EQ(Seen().errors.size(), 1u);
}

// A script sets its own functions as the events of the window's controls:
// they run after the window's handler, with the control; an error in one is
// shown like any handler's.
TEST_F(ScriptWindowTest, ScriptFunctionsHandleTheControlsEvents) {
  auto* spray = Get<QSpinBox>("seSpray");
  const int old_spray = spray->value();
  host->Execute(
      "import spam\n"
      "_calls = []\n"
      "spam.MainForm.SpeedButton1.OnClick = lambda c: _calls.append('click %s %s' % (c.objectName, "
      "spam.MainForm.laDictResult.text))\n"
      "spam.MainForm.seSpray.OnChange = lambda c: _calls.append('spray %d %d' % (c.value, "
      "spam.MainForm.dxbSpray.value))\n"
      "def _broken(c):\n    raise ValueError('no outline today')\n"
      "spam.MainForm.cbOutline.OnClick = _broken\n");
  Get<QPushButton>("SpeedButton1")->click();
  spray->setValue(old_spray + 3);
  // The window's own handlers ran first: the look-up result, the tool bar.
  EXPECT_EQ(host->Evaluate("_calls"), "['click SpeedButton1 found 0', 'spray " + std::to_string(old_spray + 3) + " " +
                                          std::to_string(old_spray + 3) + "']");
  Get<QCheckBox>("cbOutline")->click();
  ASSERT_EQ(Seen().errors.size(), 1u);
  EXPECT_EQ(Seen().errors[0], QStringLiteral("ValueError: no outline today"));
  EXPECT_TRUE(Memo()->toPlainText().contains(QStringLiteral("in _broken")));

  host->Execute(
      "for _name in ('SpeedButton1', 'seSpray', 'cbOutline'):\n"
      "    setattr(getattr(spam.MainForm, _name), 'OnClick' if _name != 'seSpray' else 'OnChange', None)\n");
  Get<QCheckBox>("cbOutline")->click();
  spray->setValue(old_spray);
  EXPECT_EQ(Seen().errors.size(), 1u);
  EXPECT_EQ(host->Evaluate("len(_calls)"), "2");
}

TEST_F(ScriptWindowTest, MemoKeepsTheLast1000Lines) {
  Memo()->clear();
  host->Execute("for i in range(1005): print('line %d' % i)\n");
  QTextDocument* doc = Memo()->document();
  EXPECT_EQ(doc->blockCount(), 1000);
  EXPECT_EQ(doc->firstBlock().text(), QStringLiteral("line 5"));
  EXPECT_EQ(doc->lastBlock().text(), QStringLiteral("line 1004"));
}

TEST_F(ScriptWindowTest, UpdateAndRefreshCarryTheSettingsBothWays) {
  TFxLabel& label = Window().FxLabel()->Label();
  Window().Updating = true;
  Get<QSpinBox>("seFontSize")->setValue(90);
  Get<QSpinBox>("seAngle")->setValue(30);
  Window().Updating = false;
  host->CallScript(ScriptFunction::UpdateControl);
  EXPECT_EQ(label.Font().Height(), -90);
  EXPECT_EQ(label.Effect()->FontEffect()->Angle(), 30);

  label.Effect()->FontEffect()->SetAngle(-45);
  Window().RefreshControls();
  EXPECT_EQ(Get<QSpinBox>("seAngle")->value(), -45);

  // The tool bar's blur goes to 255, the panel's to 100: clamped both ways.
  Get<QSpinBox>("dxbBlur")->setValue(200);
  host->CallScript(ScriptFunction::SyncToolBarToSettingsPanel);
  EXPECT_EQ(Get<QSpinBox>("seShadowBlur")->value(), 100);
  host->CallScript(ScriptFunction::SyncSettingsPanelToToolBar);
  EXPECT_EQ(Get<QSpinBox>("dxbBlur")->value(), 100);

  // The default effect saved at start comes back.
  host->ApplyDefaultEffect();
  EXPECT_EQ(label.Font().Height(), -133);
  EXPECT_EQ(label.Effect()->FontEffect()->Angle(), 0);
  EXPECT_EQ(label.Effect()->FontEffect()->Shadow()->Blur(), 88);
  EXPECT_EQ(Get<QSpinBox>("seFontSize")->value(), 133);
}

}  // namespace
