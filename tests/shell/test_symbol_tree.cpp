// The symbol library tree: the insertion rules the scripts fill it with, the
// icons and texts the tree view asks for, the focus hook and lvInfo.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "qt_app.h"
#include "widgets/symbol_tree.h"
#include "widgets/tree_icons.h"

namespace {

// Converts a UTF-8 literal to the UTF-16 strings that the model's add calls and record fields use,
// going through QString.
std::u16string U(const char* text) { return QString::fromUtf8(text).toStdU16String(); }

// Returns the node's TreeText as UTF-8, or "" when Record gives no record, so an insertion node or
// parent that does not exist compares equal to "" in the cases below.
std::string Text(const TSymbolTreeModel& model, const QModelIndex& index) {
  const SymbolNode* record = model.Record(index);
  return record ? QString::fromStdU16String(record->TreeText).toStdString() : std::string();
}

// "A(a1,a2),B": the tree in top-down order, checking on the way that every
// index leads back to its parent and row.
std::string Dump(const TSymbolTreeModel& model, const QModelIndex& parent = QModelIndex()) {
  // Builds the text recursively: siblings are joined by commas and a node's children are wrapped
  // in parentheses only when it has any, so a leaf never shows "()". The EXPECTs run on every
  // index visited, so a model whose parent() disagrees with index() fails here even when the text
  // matches.
  std::string out;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex child = model.index(row, 0, parent);
    EXPECT_EQ(child.row(), row);
    EXPECT_EQ(model.parent(child), parent);
    if (row > 0) out += ",";
    out += Text(model, child);
    if (model.rowCount(child) > 0) out += "(" + Dump(model, child) + ")";
  }
  return out;
}

// One script call: "+X" AddNode(X), ">X" AddSubNode(X), "^" NodeMoveUp().
void RunCalls(TSymbolTreeModel& model, const std::vector<std::string>& calls) {
  // Each call's first character chooses the action and the rest is the name (c_str() + 1). For "^"
  // the name is empty and unused, and any first character other than '+' or '>' also falls through
  // to NodeMoveUp. The name serves as both tree text and symbol text, while pinyin and meaning are
  // fixed.
  for (const std::string& call : calls) {
    const std::u16string name = U(call.c_str() + 1);
    if (call[0] == '+') {
      model.AddNode(name, name, u"pin", u"mean");
    } else if (call[0] == '>') {
      model.AddSubNode(name, name, u"pin", u"mean");
    } else {
      model.NodeMoveUp();
    }
  }
}

// A table row: tree is the expected Dump text, and insertion_node and insertion_parent are tree
// texts, with "" meaning no such node.
struct InsertionCase {
  const char* name;
  std::vector<std::string> calls;
  std::string tree;
  std::string insertion_node;
  std::string insertion_parent;
};

class Insertion : public testing::TestWithParam<InsertionCase> {};

// Each case is built twice, each time in a fresh model, so the batched run cannot see the first
// run's nodes.
TEST_P(Insertion, BuildsTheTreeAndLeavesTheInsertionPoint) {
  TestApp();
  const InsertionCase& c = GetParam();
  // Once straight into the views, once batched behind a reset: the same tree.
  for (bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "batched" : "one by one");
    TSymbolTreeModel model;
    if (batched) model.BeginUpdate();
    RunCalls(model, c.calls);
    if (batched) model.EndUpdate();
    EXPECT_EQ(Dump(model), c.tree);
    EXPECT_EQ(Text(model, model.InsertionNode()), c.insertion_node);
    EXPECT_EQ(Text(model, model.InsertionParent()), c.insertion_parent);
  }
}

// The case name becomes the test name, so it must be unique and a valid identifier. Tracing
// MoveUpFollowsTopDownOrder: a1 is A's first child, a2 follows it, and a2x is a2's first child.
// The first "^" goes to a2 and the second to a1, so B is inserted after a1 under A, giving
// A(a1,B,a2(a2x)) with node B and parent A.
INSTANTIATE_TEST_SUITE_P(
    SymbolTree, Insertion,
    testing::Values(
        InsertionCase{"GroupThenBackToTopLevel", {"+A", ">a1", "+a2", "+a3", "^", "+B"}, "A(a1,a2,a3),B", "B", ""},
        InsertionCase{"TwoLevelsDownTwoUp", {"+A", ">a1", ">a1x", "^", "^", "+B"}, "A(a1(a1x)),B", "B", ""},
        // The node before a2 is a1, so the second move lands on a1, not on A.
        InsertionCase{"MoveUpFollowsTopDownOrder", {"+A", ">a1", "+a2", ">a2x", "^", "^", "+B"}, "A(a1,B,a2(a2x))",
                      "B", "A"},
        // Before a2 comes the last node below a1.
        InsertionCase{"MoveUpToLastNodeBelowPreviousSibling",
                      {"+A", ">a1", ">a1x", "^", "+a2", ">a2x", "^", "^", "+c"},
                      "A(a1(a1x,c),a2(a2x))",
                      "c",
                      "a1"},
        InsertionCase{"AddSubNodeFirst", {">a"}, "a", "a", ""},
        InsertionCase{"AddNodeFirst", {"+A"}, "A", "A", ""},
        InsertionCase{"MoveUpOnEmptyTree", {"^", "+A", "+B"}, "A,B", "B", ""},
        // With no insertion node a sub node is the first top-level node.
        InsertionCase{"SubNodeAfterMovingToNothing", {"+A", "+B", "^", ">z"}, "z,A,B", "z", ""},
        // AddSubNode always inserts as the first child.
        InsertionCase{"SubNodesGoFirst", {"+A", ">a3", "^", ">a2", "^", ">a1", "+a1b"}, "A(a1,a1b,a2,a3)", "a1b",
                      "A"}),
    [](const testing::TestParamInfo<InsertionCase>& info) { return std::string(info.param.name); });

// The group got a child through AddSubNode, so its IsLeaf is 0 and the child's is 1. NodeCount
// counts nodes at every level, here 2.
TEST(SymbolTree, RecordHoldsTheFourStringsAndLeafFlag) {
  TestApp();
  TSymbolTreeModel model;
  model.AddNode(U("国 guo"), U("国"), U("guó"), U("country"));
  model.AddSubNode(U("國"), U("國"), U("guó"), U("country (traditional)"));
  const QModelIndex group = model.index(0, 0);
  const SymbolNode* record = model.Record(group);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->TreeText, U("国 guo"));
  EXPECT_EQ(record->SymbolText, U("国"));
  EXPECT_EQ(record->Pinyin, U("guó"));
  EXPECT_EQ(record->Meaning, U("country"));
  EXPECT_EQ(record->IsLeaf, 0);
  EXPECT_EQ(model.Record(model.index(0, 0, group))->IsLeaf, 1);
  EXPECT_EQ(model.NodeCount(), 2);
}

// The model has one read-only column. Column 1 has no valid index, and the edit role returns an
// invalid QVariant.
TEST(SymbolTree, OneColumnShowsTheTreeText) {
  TestApp();
  TSymbolTreeModel model;
  model.AddNode(U("爱 ai"), U("爱"), U("ài"), U("love"));
  EXPECT_EQ(model.columnCount(), 1);
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString::fromUtf8("爱 ai"));
  EXPECT_FALSE(model.index(0, 1).isValid());
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::EditRole).isValid());
  EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

// The expected tips are the caption alone when the meaning equals it (row 0), appears in it (row
// 2) or is empty (row 3). They are caption, newline, meaning only when the meaning holds text the
// caption lacks (row 1).
TEST(SymbolTree, TipsGiveTheWholeCaptionAndAMeaningThatSaysMore) {
  TestApp();
  TSymbolTreeModel model;
  model.AddNode(U("General standard characters, level 1 (3,500 most common)"), U("一"), U("yī"),
                U("General standard characters, level 1 (3,500 most common)"));
  model.AddNode(U("爱 ài – love"), U("爱"), U("ài"), U("love, be fond of, like"));
  model.AddNode(U("水 shuǐ – water"), U("水"), U("shuǐ"), U("water"));
  model.AddNode(U("国"), U("国"), U(""), U(""));
  const struct {
    int row;
    const char* tip;
  } cases[] = {
      {0, "General standard characters, level 1 (3,500 most common)"},
      {1, "爱 ài – love\nlove, be fond of, like"},
      {2, "水 shuǐ – water"},
      {3, "国"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model.data(model.index(c.row, 0), Qt::ToolTipRole).toString(), QString::fromUtf8(c.tip)) << c.row;
  }
}

// The image list is created with no parent and deleted at the end of the test. The view is
// configured before the calls fill the model, so the icons are read through a live view.
TEST(SymbolTree, GroupIconsFollowTheViewsExpandedState) {
  TestApp();
  TSymbolTreeModel model;
  TImageList* images = MakeTreeImageList(nullptr);
  QTreeView tree;
  ConfigureDictTree(&tree, &model, images);
  // A group whose other sub nodes came by AddNode after one AddSubNode, and
  // a top-level node that got none.
  RunCalls(model, {"+A", ">a1", "+a2", "+a3", "^", "+B"});
  tree.show();
  const QModelIndex a = model.index(0, 0);
  const QModelIndex b = model.index(1, 0);
  EXPECT_EQ(model.ImageIndex(a), kTreeImageClosed);
  EXPECT_EQ(model.ImageIndex(b), kTreeImageLeaf);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(model.ImageIndex(model.index(row, 0, a)), kTreeImageLeaf);

  // Expanding and collapsing must each emit exactly one dataChanged, for the group alone, so the
  // view redraws the changed icon.
  std::vector<QModelIndex> changed;
  QObject::connect(&model, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex&) { changed.push_back(from); });
  tree.expand(a);
  EXPECT_EQ(model.ImageIndex(a), kTreeImageOpen);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], a);
  tree.collapse(a);
  EXPECT_EQ(model.ImageIndex(a), kTreeImageClosed);
  EXPECT_EQ(changed.size(), 2u);

  // The icon handed to the view is the list's picture of that index.
  const QImage shown = model.data(a, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
            images->Icon(kTreeImageClosed).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32));
  // The single column is at least 600 pixels wide and the header is hidden.
  EXPECT_GE(tree.header()->sectionSize(0), 600);
  EXPECT_TRUE(tree.isHeaderHidden());
  delete images;
}

// The first AddSubNode under a leaf must report two things: a dataChanged for the former leaf,
// whose icon changes, and a rowsInserted under it.
TEST(SymbolTree, LeafBecomingAGroupTellsTheViews) {
  TestApp();
  TSymbolTreeModel model;
  model.AddNode(u"A", u"A", u"", u"");
  std::vector<QModelIndex> changed, inserted;
  int resets = 0;
  QObject::connect(&model, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex&) { changed.push_back(from); });
  QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex& parent, int, int) { inserted.push_back(parent); });
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  model.AddSubNode(u"a1", u"a1", u"", u"");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], model.index(0, 0));
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0], model.index(0, 0));
  // Batched: one reset, nothing else.
  model.BeginUpdate();
  RunCalls(model, {">x", "+y", "^", "+z"});
  model.EndUpdate();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(inserted.size(), 1u);
  EXPECT_EQ(changed.size(), 1u);
}

// The list must hold exactly three icons, and index 3 gives a null icon. Each picture needs more
// than 40 of its 256 pixels with alpha above 200, so a blank or nearly empty icon fails.
TEST(SymbolTree, TreeIconsAreDistinctSixteenPixelPictures) {
  TestApp();
  TImageList* images = MakeTreeImageList(nullptr);
  EXPECT_EQ(images->objectName(), QStringLiteral("ImageList1"));
  ASSERT_EQ(images->Count(), 3);
  std::vector<QImage> pictures;
  for (int i = 0; i < 3; ++i) {
    const QImage picture = images->Icon(i).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(16, 16));
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) opaque += qAlpha(picture.pixel(x, y)) > 200;
    EXPECT_GT(opaque, 40) << "icon " << i;
    pictures.push_back(picture);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0], pictures[2]);
  EXPECT_NE(pictures[1], pictures[2]);
  EXPECT_TRUE(images->Icon(3).isNull());
  delete images;
}

// No image list is passed (nullptr). The focus callback records the chosen node's symbol and
// refills lv_info.
TEST(SymbolTree, ChoosingANodeShowsItsRecordAndOneInfoRow) {
  TestApp();
  TSymbolTreeModel model;
  QTreeView tree;
  QTreeWidget lv_info;
  ConfigureDictTree(&tree, &model, nullptr);
  std::vector<std::u16string> shown;
  ConnectDictTreeFocus(&tree, [&](const SymbolNode& record) {
    shown.push_back(record.SymbolText);
    ChangeLvInfo(&lv_info, record);
  });
  // The order of these calls puts "empty" as the group's first child and 爱 after it, as row 1
  // under 国, not at top level.
  model.AddNode(U("国"), U("国"), U("guó"), U("country"));
  model.AddSubNode(U("empty"), U(""), U("-"), U("no symbol"));
  model.AddNode(U("爱"), U("爱"), U("ài"), U("love"));

  struct Step {
    QModelIndex node;
    std::u16string symbol, pinyin, meaning;
  };
  const QModelIndex group = model.index(0, 0);
  const std::vector<Step> steps = {
      {group, U("国"), U("guó"), U("country")},
      {model.index(0, 0, group), U(""), U("-"), U("no symbol")},
      {model.index(1, 0, group), U("爱"), U("ài"), U("love")},
      {group, U("国"), U("guó"), U("country")},
  };
  // The group is chosen again in the last step to show that returning to a node calls the hook
  // again. Each time lv_info is replaced with one row: pinyin in column 0, meaning in column 1.
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    tree.setCurrentIndex(steps[i].node);
    ASSERT_EQ(shown.size(), i + 1);
    EXPECT_EQ(shown.back(), steps[i].symbol);
    ASSERT_EQ(lv_info.topLevelItemCount(), 1);
    EXPECT_EQ(lv_info.topLevelItem(0)->text(0), QString::fromStdU16String(steps[i].pinyin));
    EXPECT_EQ(lv_info.topLevelItem(0)->text(1), QString::fromStdU16String(steps[i].meaning));
  }
  // Focus to no node: nothing is called, the info stays.
  tree.setCurrentIndex(QModelIndex());
  EXPECT_EQ(shown.size(), steps.size());
  EXPECT_EQ(lv_info.topLevelItemCount(), 1);
}

// A library of the size the scripts fill: 400 groups of 22 symbols, added one
// call at a time into a shown tree, as the scripts do it.
TEST(SymbolTree, FillsALargeLibraryIntoAShownTree) {
  // Each group is 1 AddNode, 1 AddSubNode and 20 more AddNode calls, which is 22 nodes, and 400 ×
  // 22 = 8800.
  TestApp();
  TSymbolTreeModel model;
  QTreeView tree;
  ConfigureDictTree(&tree, &model, nullptr);
  tree.show();
  const std::u16string text = U("字");
  for (int group = 0; group < 400; ++group) {
    model.AddNode(text, text, u"zi", u"group");
    model.AddSubNode(text, text, u"zi", u"first");
    for (int leaf = 1; leaf < 21; ++leaf) model.AddNode(text, text, u"zi", u"leaf");
    // NodeMoveUp ends each group, so the next group's AddNode lands at top level. The asserts
    // below check this: 400 top-level rows and 21 children under the last one.
    model.NodeMoveUp();
  }
  EXPECT_EQ(model.NodeCount(), 8800);
  ASSERT_EQ(model.rowCount(), 400);
  EXPECT_EQ(model.rowCount(model.index(399, 0)), 21);
  // Checks that the parent of the last group's last leaf (row 20) leads back to that group's
  // index.
  EXPECT_EQ(model.parent(model.index(20, 0, model.index(399, 0))), model.index(399, 0));
}

}  // namespace
