// The symbol library tree, the info list and the translation panel in the
// real window, started from a program folder whose dictionary is damaged:
// the real "crypto" script with a test "gui" script that fills the tree
// from the (unusable) dictionary and offers no styles. The tree-building
// rules run through spam from script code; the translation cases replace
// GetWords and AdvanceTranslate with scripted answers. One interpreter per
// process: the tests share one window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "widgets/fx_label_widget.h"
#include "main_window.h"
#include "qt_app.h"
#include "program_folder.h"
#include "script_host.h"
#include "widgets/style_combo.h"
#include "widgets/symbol_tree.h"
#include "widgets/thumbnail_view.h"

namespace {

// A gui script without styles; its calls are logged in _log.
constexpr char kGuiScript[] = R"PY(# -*- coding: utf-8 -*-
import spam
_log = []

class _NoStyles(object):
    def GetCount(self):
        _log.append("GetCount")
        return 0
    def GetPreviewFilname(self, index):
        return ""
    def _UninstallFonts(self):
        pass

FontManager = _NoStyles()

def GetFontName(index):
    _log.append("GetFontName %d" % index)
    return "Noto Sans CJK SC"

def GetFontDesc(index):
    return u""

def GetFontIndex():
    return 0

def GetTempFiles():
    return []

def GuiInit():
    import dictionary
    _log.append("GuiInit %d" % dictionary.FillSymbolTree(spam.AddNode, spam.AddSubNode, spam.NodeMoveUp))

def GuiFini():
    pass
)PY";

struct Dialogs {
  std::vector<QString> errors;
};

Dialogs& Seen() {
  static Dialogs dialogs;
  return dialogs;
}

QString ProgramFolder() {
  static QTemporaryDir folder;
  static const bool made = [] {
    bool ok = folder.isValid() && FillProgramFolder(folder.path(), {{"crypto.py"}, {{"gui.py", kGuiScript}}});
    ok = ok && QDir(folder.path()).mkdir("data");
    // A damaged dictionary: not an SQLite file at all.
    QFile db(folder.filePath("data/velmora.db"));
    ok = ok && db.open(QIODevice::WriteOnly) && db.write(QByteArray(4096, 'x')) > 0;
    return ok;
  }();
  EXPECT_TRUE(made);
  return folder.path();
}

TfrmTavix& Window() {
  static TfrmTavix* window = [] {
    TestApp();
    TfrmTavixOptions options;
    options.programPath = (ProgramFolder() + "/velmora").toStdString();
    options.showError = [](const QString& text) { Seen().errors.push_back(text); };
    options.showMessage = [](const QString&) {};
    options.queryInput = [](const QString&, const QString&) { return std::optional<QString>(); };
    return new TfrmTavix(nullptr, options);
  }();
  return *window;
}

template <typename T>
T* Get(const char* name) {
  return Window().findChild<T*>(QString::fromLatin1(name));
}

ScriptHost& Host() { return *Window().Scripts(); }

// The tree as text: "A[a1 a2] B", children in brackets.
QString Dump(const TSymbolTreeModel& model, const QModelIndex& parent = QModelIndex()) {
  QStringList parts;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    QString part = QString::fromStdU16String(model.Record(index)->TreeText);
    if (model.rowCount(index) > 0) part += "[" + Dump(model, index) + "]";
    parts << part;
  }
  return parts.join(' ');
}

QString TreeText(const QModelIndex& index) {
  const SymbolNode* record = Window().SymbolTree()->Record(index);
  return record ? QString::fromStdU16String(record->TreeText) : QStringLiteral("<none>");
}

QStringList ListEntries() {
  QStringList entries;
  auto* list = Get<QListWidget>("lbWordInfos");
  for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
  return entries;
}

class LibraryPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window().Started()) << Window().StartError().toStdString();
    ASSERT_NE(Window().Scripts(), nullptr);
    Seen().errors.clear();
    // Short names for the tree functions, for the tests' script lines.
    Host().Execute(
        "def _n(t):\n"
        "    return (t, u'S' + t, u'p' + t, u'm' + t)\n"
        "A, S, U = spam.AddNode, spam.AddSubNode, spam.NodeMoveUp\n");
  }
};

// ---------------------------------------------------------------- start

TEST_F(LibraryPanelsTest, DamagedDictionaryStartsWithEmptyTreeAndAConsoleError) {
  // GuiInit ran and added nothing; the first tests below add nodes, so
  // this one runs first (tests run in the order of the file).
  EXPECT_EQ(Host().Evaluate("_log[0]"), "GuiInit 0");
  EXPECT_EQ(Window().SymbolTree()->NodeCount(), 0);
  const QString console = Get<QPlainTextEdit>("Memo1")->toPlainText();
  EXPECT_TRUE(console.contains("dictionary unavailable")) << console.toStdString();
  EXPECT_TRUE(Seen().errors.empty());
  // Every word finds nothing, set phrases included.
  for (const char* word : {"water", "hello", "thank you", "dragon"}) {
    SCOPED_TRACE(word);
    Get<QLineEdit>("edWord")->setText(QString::fromLatin1(word));
    Window().TranslateWord();
    EXPECT_EQ(Get<QLabel>("laDictResult")->text(), "found 0");
    EXPECT_EQ(Get<QListWidget>("lbWordInfos")->count(), 0);
  }
}

TEST_F(LibraryPanelsTest, NoStylesLeaveGalleryAndListEmptyAndNoStyleChangeRuns) {
  EXPECT_EQ(Window().StyleGallery()->Count(), 0);
  EXPECT_EQ(Window().StyleGallery()->SelectedIndex(), -1);
  EXPECT_EQ(Window().StyleCombo()->count(), 0);
  EXPECT_EQ(Window().StyleCombo()->currentIndex(), -1);
  // No GetFontName call after the gallery asked for the count.
  std::vector<std::string> after;
  Host().EvaluateList("_log[_log.index('GetCount') + 1:]", after);
  EXPECT_TRUE(after.empty()) << after.front();
}

// ---------------------------------------------------------------- tree

TEST_F(LibraryPanelsTest, ScriptCallsBuildTheTreeByTheInsertionRules) {
  TSymbolTreeModel& model = *Window().SymbolTree();
  struct Step {
    const char* calls;     // script lines run in order
    const char* tree;      // the whole tree afterwards
    const char* node;      // InsertionNode
    const char* parent;    // InsertionParent
  };
  const Step steps[] = {
      // The very first call is AddSubNode: a top-level node, no parent.
      {"S(*_n(u'F'))", "F", "F", "<none>"},
      {"U()", "F", "<none>", "<none>"},
      // With no insertion node AddNode appends at the top level.
      {"A(*_n(u'A'))\nS(*_n(u'a1'))\nA(*_n(u'a2'))\nA(*_n(u'a3'))\nU()\nA(*_n(u'B'))",
       "F A[a1 a2 a3] B", "B", "F"},
      // Two moves from a grandchild return to its parent, then to the node
      // before that parent (its own parent A): B2 follows A at the top.
      {"A(*_n(u'C'))\nS(*_n(u'c1'))\nS(*_n(u'c1x'))\nU()\nU()\nA(*_n(u'D'))",
       "F A[a1 a2 a3] B C[c1[c1x]] D", "D", "B"},
      // The second move goes to the node before e2 (e1): E2 becomes a child
      // of E after e1.
      {"A(*_n(u'E'))\nS(*_n(u'e1'))\nA(*_n(u'e2'))\nS(*_n(u'e2x'))\nU()\nU()\nA(*_n(u'E2'))",
       "F A[a1 a2 a3] B C[c1[c1x]] D E[e1 E2 e2[e2x]]", "E2", "E"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.calls);
    Host().Execute(step.calls);
    EXPECT_EQ(Dump(model), QString::fromLatin1(step.tree));
    EXPECT_EQ(TreeText(model.InsertionNode()), QString::fromLatin1(step.node));
    EXPECT_EQ(TreeText(model.InsertionParent()), QString::fromLatin1(step.parent));
  }
  EXPECT_TRUE(Seen().errors.empty());
}

TEST_F(LibraryPanelsTest, WrongArgumentsAddNothingAndReturnNone) {
  TSymbolTreeModel& model = *Window().SymbolTree();
  Host().Execute("A(u'G', u'SG', u'pG', u'mG')\n");
  const QString tree = Dump(model);
  const QModelIndex node = model.InsertionNode(), parent = model.InsertionParent();
  const char* calls[] = {
      "(u'x', u'x', u'x')",
      "(u'x', u'x', u'x', u'x', u'x')",
      "()",
      "(b'x', u'x', u'x', u'x')",
      "(u'x', u'x', u'x', b'x')",
      "(u'x', 1, u'x', u'x')",
      "(u'x', None, u'x', u'x')",
      "([u'x'], u'x', u'x', u'x')",
  };
  for (const char* arguments : calls) {
    for (const char* function : {"spam.AddNode", "spam.AddSubNode"}) {
      SCOPED_TRACE(std::string(function) + arguments);
      EXPECT_EQ(Host().Evaluate(std::string("repr(") + function + arguments + ")"), "None");
      EXPECT_EQ(Dump(model), tree);
      EXPECT_EQ(model.InsertionNode(), node);
      EXPECT_EQ(model.InsertionParent(), parent);
    }
  }
  // NodeMoveUp does not look at its arguments.
  EXPECT_EQ(Host().Evaluate("repr(spam.NodeMoveUp(1, b'x'))"), "None");
}

TEST_F(LibraryPanelsTest, GroupsAndLeavesShowTheirIcons) {
  TSymbolTreeModel& model = *Window().SymbolTree();
  auto* tree = Get<QTreeView>("vtrDictTree");
  ASSERT_EQ(tree->model(), &model);
  Host().Execute("A(u'H', u'', u'', u'')\nS(u'h1', u'', u'', u'')\nA(u'h2', u'', u'', u'')\nU()\n");
  const QModelIndex group = model.InsertionNode();
  ASSERT_EQ(TreeText(group), "H");
  const QModelIndex leaf = model.index(1, 0, group);
  ASSERT_EQ(TreeText(leaf), "h2");
  tree->collapse(group);
  EXPECT_EQ(model.ImageIndex(group), 0);
  tree->expand(group);
  EXPECT_EQ(model.ImageIndex(group), 1);
  EXPECT_EQ(model.ImageIndex(leaf), 2);
  // The icons of ImageList1 reach the view.
  EXPECT_FALSE(model.data(group, Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(model.data(leaf, Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(LibraryPanelsTest, FocusShowsTheSymbolAndExactlyOneInfoRow) {
  TSymbolTreeModel& model = *Window().SymbolTree();
  auto* tree = Get<QTreeView>("vtrDictTree");
  auto* info = Get<QTreeWidget>("lvInfo");
  Host().Execute(
      "A(u'\\u6c34 water', u'\\u6c34', u'shu\\u01d0', u'water')\n"
      "A(u'empty', u'', u'k\\u014dng', u'nothing')\n");
  const QModelIndex empty = model.InsertionNode();
  const QModelIndex water = model.index(empty.row() - 1, 0, empty.parent());

  struct Case {
    QModelIndex node;
    std::u16string caption;
    QString pinyin, meaning;
  };
  const Case cases[] = {
      {water, u"水", QString::fromUtf8("shuǐ"), "water"},
      {empty, u"", QString::fromUtf8("kōng"), "nothing"},
      {water, u"水", QString::fromUtf8("shuǐ"), "water"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TreeText(c.node).toStdString());
    tree->setCurrentIndex(c.node);
    EXPECT_EQ(Window().FxLabel()->Caption(), c.caption);
    ASSERT_EQ(info->topLevelItemCount(), 1);
    EXPECT_EQ(info->topLevelItem(0)->text(0), c.pinyin);
    EXPECT_EQ(info->topLevelItem(0)->text(1), c.meaning);
  }
  // The empty symbol sizes the label down; it is centred again.
  tree->setCurrentIndex(empty);
  const QRect box = Window().ScrollBox()->viewport()->rect();
  const QRect label = Window().FxLabel()->geometry();
  EXPECT_LE(std::abs(label.center().x() - box.center().x()), 1);

  // A focus change to no node changes nothing.
  tree->setCurrentIndex(water);
  tree->setCurrentIndex(QModelIndex());
  EXPECT_EQ(Window().FxLabel()->Caption(), u"水");
  EXPECT_EQ(info->topLevelItemCount(), 1);
  EXPECT_TRUE(Seen().errors.empty());
}

// ---------------------------------------------------------------- translation

// GetWords and AdvanceTranslate answer from tables and log their words.
void ScriptTranslation() {
  Host().Execute(
      "_words = {}\n_extra = {}\n_asked = []\n"
      "def GetWords(word):\n"
      "    _asked.append(('GetWords', word))\n"
      "    return _words.get(word, [])\n"
      "def AdvanceTranslate(word):\n"
      "    _asked.append(('AdvanceTranslate', word))\n"
      "    value = _extra.get(word, u'')\n"
      "    if isinstance(value, Exception):\n"
      "        raise value\n"
      "    return value\n");
  Host().ResolveScriptFunctions();
}

std::vector<std::pair<std::string, std::u16string>> Asked() {
  std::vector<std::pair<std::string, std::u16string>> asked;
  const ScriptValue calls = Host().EvaluateValue("_asked");
  for (const ScriptValue& call : calls.AsArray())
    asked.emplace_back(ToString8(call.AsArray().at(0)), ToString16(call.AsArray().at(1)));
  return asked;
}

TEST_F(LibraryPanelsTest, TranslateWordListsExtraFirstAndCountsEntries) {
  ScriptTranslation();
  struct Case {
    const char* name;
    QString word;
    const char* words;  // GetWords' answer, a Python expression
    const char* extra;  // AdvanceTranslate's answer
    QStringList listed;
    QString result;
    bool scripts_called;
  };
  const Case cases[] = {
      {"empty edit", "", "[u'x']", "u'y'", {}, "found 0", false},
      {"three words", "three", "[u'\\u4e00', u'\\u4e8c', u'\\u4e09']", "u''", {"一", "二", "三"}, "found 3", true},
      {"extra and two words", "two", "(u'\\u4e8c', u'\\u4e24')", "u'X'", {"X", "二", "两"}, "found 3", true},
      {"nothing at all", "none", "[]", "u''", {}, "found 0", true},
      {"no sequence", "odd", "None", "u'X'", {"X"}, "found 1", true},
      {"a text is no sequence", "text", "u'\\u4e00\\u4e8c'", "u''", {}, "found 0", true},
      {"leading spaces", "  spaced", "[u'\\u7a7a']", "u''", {"空"}, "found 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = "u'" + c.word.toStdString() + "'";
    Host().Execute("_asked[:] = []\n_words[" + key + "] = " + c.words + "\n_extra[" + key + "] = " + c.extra + "\n");
    Get<QLabel>("laDictResult")->setText("before");
    Get<QLineEdit>("edWord")->setText(c.word);
    Get<QPushButton>("SpeedButton1")->click();
    EXPECT_EQ(ListEntries(), c.listed);
    EXPECT_EQ(Get<QLabel>("laDictResult")->text(), c.result);
    const auto asked = Asked();
    if (c.scripts_called) {
      // Both functions get the word exactly as typed.
      ASSERT_EQ(asked.size(), 2u);
      EXPECT_EQ(asked[0], std::make_pair(std::string("GetWords"), c.word.toStdU16String()));
      EXPECT_EQ(asked[1], std::make_pair(std::string("AdvanceTranslate"), c.word.toStdU16String()));
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
  EXPECT_TRUE(Seen().errors.empty());
}

TEST_F(LibraryPanelsTest, ScriptErrorsEndTheLookUpKeepingWhatWasListed) {
  ScriptTranslation();
  struct Case {
    const char* name;
    const char* words;
    const char* extra;
    QStringList listed;
  };
  const Case cases[] = {
      {"AdvanceTranslate raises", "[u'\\u4e00']", "ValueError('no phrase')", {}},
      // The second word cannot be made a text: the first stays listed.
      {"a word is a list", "[u'\\u4e00', [u'x'], u'\\u4e09']", "u'X'", {"X", "一"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen().errors.clear();
    Host().Execute(std::string("_words[u'bad'] = ") + c.words + "\n_extra[u'bad'] = " + c.extra + "\n");
    Get<QLabel>("laDictResult")->setText("found 7");
    Get<QLineEdit>("edWord")->setText("bad");
    Get<QPushButton>("SpeedButton1")->click();
    EXPECT_EQ(Seen().errors.size(), 1u);
    EXPECT_EQ(ListEntries(), c.listed);
    EXPECT_EQ(Get<QLabel>("laDictResult")->text(), "found 7");
  }
}

TEST_F(LibraryPanelsTest, EnterInTheWordEditLooksUpOtherKeysDoNot) {
  ScriptTranslation();
  Host().Execute("_words[u'key'] = [u'\\u952e']\n");
  auto* edit = Get<QLineEdit>("edWord");
  edit->setText("key");
  Get<QLabel>("laDictResult")->setText("before");
  for (int key : {Qt::Key_A, Qt::Key_Tab, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
  }
  EXPECT_EQ(Get<QLabel>("laDictResult")->text(), "before");
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    Get<QLabel>("laDictResult")->setText("before");
    Get<QListWidget>("lbWordInfos")->clear();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    EXPECT_EQ(Get<QLabel>("laDictResult")->text(), "found 1");
    EXPECT_EQ(ListEntries(), QStringList{"键"});
  }
}

// GetSymbolInfo answers from a table (a caption it does not know gets no
// rows) and logs the texts it was asked about.
void ScriptSymbolInfo() {
  Host().Execute(
      "_info = {}\n_info_asked = []\n"
      "def GetSymbolInfo(text):\n"
      "    _info_asked.append(text)\n"
      "    value = _info.get(text, [])\n"
      "    if isinstance(value, Exception):\n"
      "        raise value\n"
      "    return value\n"
      "_info[u'\\u4e00\\u5bf9'] = [(u'y\\u012b du\\u00ec', u'a pair')]\n"
      "_info[u'\\u957f'] = [(u'ch\\u00e1ng', u'long'), (u'zh\\u01ceng', u'chief')]\n"
      "_info[u'\\u6c34'] = [(u'shu\\u01d0', u'water (from the dictionary)')]\n"
      "_info[u'\\u574f'] = ValueError('broken dictionary')\n");
  Host().ResolveScriptFunctions();
}

QStringList InfoRows() {
  QStringList rows;
  auto* info = Get<QTreeWidget>("lvInfo");
  for (int i = 0; i < info->topLevelItemCount(); ++i)
    rows << info->topLevelItem(i)->text(0) + "|" + info->topLevelItem(i)->text(1);
  return rows;
}

TEST_F(LibraryPanelsTest, ClickingAnEntryShowsItWithItsMeaningAndEntriesCarryTooltips) {
  ScriptTranslation();
  ScriptSymbolInfo();
  Host().Execute("_words[u'pair'] = [u'\\u4e00\\u5bf9', u'\\u957f', u'\\u53cc']\n");
  Get<QLineEdit>("edWord")->setText("pair");
  Window().TranslateWord();
  auto* list = Get<QListWidget>("lbWordInfos");
  ASSERT_EQ(list->count(), 3);
  // The entries stay bare words; the tooltip carries pinyin and meaning,
  // one line per reading, and nothing for an entry the scripts do not know.
  EXPECT_EQ(list->item(0)->text(), "一对");
  EXPECT_EQ(list->item(0)->toolTip(), QString::fromUtf8("yī duì – a pair"));
  EXPECT_EQ(list->item(1)->toolTip(), QString::fromUtf8("cháng – long\nzhǎng – chief"));
  EXPECT_EQ(list->item(2)->toolTip(), "");

  // Nothing selected: nothing happens.
  Window().ChangeMainText(u"国");
  ChangeLvInfo(Get<QTreeWidget>("lvInfo"), SymbolNode{u"国", u"国", u"guó", u"country"});
  list->setCurrentRow(-1);
  Window().lbWordInfosClick();
  EXPECT_EQ(Window().FxLabel()->Caption(), u"国");
  EXPECT_EQ(InfoRows(), QStringList{"guó|country"});

  list->setCurrentRow(1);
  Window().lbWordInfosClick();
  EXPECT_EQ(Window().FxLabel()->Caption(), u"长");
  EXPECT_EQ(InfoRows(), (QStringList{QString::fromUtf8("cháng|long"), QString::fromUtf8("zhǎng|chief")}));
  list->setCurrentRow(2);
  Window().lbWordInfosClick();
  EXPECT_EQ(Window().FxLabel()->Caption(), u"双");
  EXPECT_TRUE(InfoRows().isEmpty());
  EXPECT_TRUE(Seen().errors.empty());
}

TEST_F(LibraryPanelsTest, TheInfoListDescribesWhateverSymbolTheLabelShows) {
  ScriptSymbolInfo();
  TSymbolTreeModel& model = *Window().SymbolTree();
  auto* tree = Get<QTreeView>("vtrDictTree");
  Host().Execute("A(u'\\u6c34 water', u'\\u6c34', u'shu\\u01d0', u'water (from the tree)')\n");
  const QModelIndex water = model.InsertionNode();
  struct Step {
    const char* name;
    std::function<void()> show;
    QStringList rows;
  };
  const Step steps[] = {
      {"the program's ChangeMainText", [] { Window().ChangeMainText(u"一对"); },
       {QString::fromUtf8("yī duì|a pair")}},
      {"a script sets the caption", [] { Host().Execute("spam.MainForm.FxLabel1.Caption = u'\\u957f'\n"); },
       {QString::fromUtf8("cháng|long"), QString::fromUtf8("zhǎng|chief")}},
      // The tree's own record wins: exactly one row, the node's.
      {"a tree node", [&] { tree->setCurrentIndex(water); }, {QString::fromUtf8("shuǐ|water (from the tree)")}},
      {"New", [] { Window().dxBarNewClick(); }, {}},
      {"a text the scripts do not know", [] { Window().ChangeMainText(u"国"); }, {}},
      // A failing look-up leaves the panel empty, without an error box.
      {"GetSymbolInfo raises", [] {
         Window().ChangeMainText(u"一对");
         Window().ChangeMainText(u"坏");
       }, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.show();
    EXPECT_EQ(InfoRows(), step.rows);
  }
  EXPECT_TRUE(Seen().errors.empty());
  // Every caption was asked about as it was set; New asked about "".
  EXPECT_EQ(Host().Evaluate("u'' in _info_asked"), "True");
  EXPECT_EQ(Host().Evaluate("_info_asked[-1] == u'\\u574f'"), "True");
  const QString console = Get<QPlainTextEdit>("Memo1")->toPlainText();
  EXPECT_TRUE(console.contains("broken dictionary")) << console.toStdString();
}

TEST_F(LibraryPanelsTest, WithoutGetSymbolInfoTheInfoListStaysEmpty) {
  Host().Execute("del GetSymbolInfo\n");
  Host().ResolveScriptFunctions();
  Window().ChangeMainText(u"长");
  EXPECT_TRUE(InfoRows().isEmpty());
  EXPECT_TRUE(Seen().errors.empty());
}

}  // namespace
