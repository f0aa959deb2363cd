#pragma once
// The symbol library: the records of the tree vtrDictTree, the model the tree
// view shows them through, and the info list lvInfo.
//
// The scripts fill the tree with AddNode, AddSubNode and NodeMoveUp; the model
// keeps the insertion point (InsertionNode, InsertionParent) between calls.
// The view keeps no texts or icons: it asks the model per visible row, and
// the answers come from the node's record.

#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTreeView;
class QTreeWidget;
class TImageList;

struct SymbolNode {
  std::u16string TreeText;
  std::u16string SymbolText;
  std::u16string Pinyin;
  std::u16string Meaning;
  int IsLeaf = 1;  // 0 once a sub node was added directly under the node
};

class TSymbolTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  struct Node;

  explicit TSymbolTreeModel(QObject* parent = nullptr);
  ~TSymbolTreeModel() override;

  // The tree functions of the scripts.
  // A new node right after InsertionNode (the last top-level node when
  // there is none); it becomes InsertionNode.
  void AddNode(const std::u16string& tree_text, const std::u16string& symbol_text, const std::u16string& pinyin,
               const std::u16string& meaning);
  // A new first child of InsertionNode (the first top-level node when there
  // is none); InsertionParent becomes the old InsertionNode, InsertionNode
  // the new node.
  void AddSubNode(const std::u16string& tree_text, const std::u16string& symbol_text, const std::u16string& pinyin,
                  const std::u16string& meaning);
  // InsertionNode := InsertionParent; InsertionParent := the node just before
  // it in the complete top-down order of the tree.
  void NodeMoveUp();

  // Many insertions in a row (a script filling the whole library): the
  // views are told once, at the outermost EndUpdate, by a model reset.
  // Expanded state and the current node of the views are lost by a reset.
  void BeginUpdate();
  void EndUpdate();

  // The view's expanded state, asked for the group icons (0 closed, 1 open).
  void SetExpandedQuery(std::function<bool(const QModelIndex&)> is_expanded);
  // The icons of DecorationRole; not owned. Without a list there are none.
  void SetImages(const TImageList* images) { images_ = images; }

  // What the tree asks per node.
  const SymbolNode* Record(const QModelIndex& index) const;
  // -1 for an invalid index or a column other than 0.
  int ImageIndex(const QModelIndex& index) const;

  // The insertion point; an invalid index for "empty".
  QModelIndex InsertionNode() const;
  QModelIndex InsertionParent() const;
  int NodeCount() const { return node_count_; }

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 public slots:
  // A view expanded or collapsed a row: its icon changes.
  void NotifyExpansionChanged(const QModelIndex& index);

 private:
  Node* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const Node* node) const;
  Node* Insert(Node* parent, int row, const std::u16string& tree_text, const std::u16string& symbol_text,
               const std::u16string& pinyin, const std::u16string& meaning);
  static Node* PreviousInOrder(Node* node);

  std::unique_ptr<Node> root_;
  Node* insertion_node_ = nullptr;
  Node* insertion_parent_ = nullptr;
  int node_count_ = 0;
  int update_depth_ = 0;
  const TImageList* images_ = nullptr;
  std::function<bool(const QModelIndex&)> is_expanded_;
};

// Sets up vtrDictTree over the model: one column at least 600 wide, no
// header, the icons of the image list, not editable, and the model told of
// the view's expanded state.
void ConfigureDictTree(QTreeView* tree, TSymbolTreeModel* model, const TImageList* images);

// vtrDictTreeFocusChanged: calls on_focused with the record of each node the
// tree's current node changes to; a change to no node calls nothing. Call
// after the model is set on the tree (the selection model is the model's).
void ConnectDictTreeFocus(QTreeView* tree, std::function<void(const SymbolNode&)> on_focused);

// lvInfo shows exactly one row: the record's pinyin, then its meaning.
void ChangeLvInfo(QTreeWidget* lv_info, const SymbolNode& record);
