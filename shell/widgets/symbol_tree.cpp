/*
 * Keeps the symbol library as a tree of owned nodes under a hidden root and exposes it as a
 * one-column Qt item model. Scripts grow the tree through a cursor that persists between calls.
 * AddNode inserts after the cursor node, AddSubNode inserts a first child under it, and NodeMoveUp
 * walks the cursor back in preorder. Each insertion notifies attached views directly, unless a
 * BeginUpdate/EndUpdate bracket is open, in which case the views get a single reset. The open or
 * closed group icon depends on the view's expansion state, which the model reads through a
 * callback and re-reports when expansion signals arrive.
 */
#include "symbol_tree.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>

#include "tree_icons.h"

// Each node owns its children. parent and row are back-links used to build indexes. The hidden
// root has no parent, and its record is never shown.
struct TSymbolTreeModel::Node {
  SymbolNode record;
  Node* parent = nullptr;
  int row = 0;  // index in parent->children, kept current on every insertion
  std::vector<std::unique_ptr<Node>> children;
};

TSymbolTreeModel::TSymbolTreeModel(QObject* parent) : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {}

TSymbolTreeModel::~TSymbolTreeModel() {
  // Very deep chains (AddSubNode after AddSubNode) would recurse once per
  // level in the destructors; take the tree apart level by level instead.
  std::vector<std::unique_ptr<Node>> pending;
  pending.swap(root_->children);
  while (!pending.empty()) {
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    // Each popped node is destroyed at the end of its iteration, after its children have been
    // moved out, so no destructor ever has a subtree to recurse into.
    for (auto& child : node->children) pending.push_back(std::move(child));
  }
}

TSymbolTreeModel::Node* TSymbolTreeModel::NodeOf(const QModelIndex& index) const {
  // Indexes from another model map to null. internalPointer is the Node* that IndexOf or index()
  // passed to createIndex.
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<Node*>(index.internalPointer());
}

QModelIndex TSymbolTreeModel::IndexOf(const Node* node) const {
  // The root maps to the invalid index, which is how Qt addresses the parent of top-level rows.
  if (node == nullptr || node == root_.get()) return QModelIndex();
  return createIndex(node->row, 0, const_cast<Node*>(node));
}

TSymbolTreeModel::Node* TSymbolTreeModel::Insert(Node* parent, int row, const std::u16string& tree_text,
                                                 const std::u16string& symbol_text, const std::u16string& pinyin,
                                                 const std::u16string& meaning) {
  // Inside an update bracket the begin/end pair is skipped, because the closing reset covers the
  // insertion.
  const bool tell_views = update_depth_ == 0;
  if (tell_views) beginInsertRows(IndexOf(parent), row, row);
  auto node = std::make_unique<Node>();
  // New nodes start as leaves; AddSubNode clears the flag on a node that gains a child.
  node->record = SymbolNode{tree_text, symbol_text, pinyin, meaning, 1};
  node->parent = parent;
  Node* added = node.get();
  auto& siblings = parent->children;
  siblings.insert(siblings.begin() + row, std::move(node));
  // Appending (the usual case) renumbers nothing.
  for (int i = row; i < static_cast<int>(siblings.size()); ++i) siblings[i]->row = i;
  ++node_count_;
  if (tell_views) endInsertRows();
  return added;
}

void TSymbolTreeModel::AddNode(const std::u16string& tree_text, const std::u16string& symbol_text,
                               const std::u16string& pinyin, const std::u16string& meaning) {
  Node* parent = insertion_node_ ? insertion_node_->parent : root_.get();
  // With no cursor the node is appended to the top level. Otherwise it goes right after the cursor
  // among its siblings: a cursor at row 2 puts the new node at row 3 and shifts later siblings
  // down. AddNode leaves the cursor's parent as it was.
  const int row = insertion_node_ ? insertion_node_->row + 1 : static_cast<int>(root_->children.size());
  insertion_node_ = Insert(parent, row, tree_text, symbol_text, pinyin, meaning);
}

void TSymbolTreeModel::AddSubNode(const std::u16string& tree_text, const std::u16string& symbol_text,
                                  const std::u16string& pinyin, const std::u16string& meaning) {
  // Only the first child turns the cursor into a group. The view is told that its icon changed,
  // unless an update bracket is open, since the reset repaints everything anyway.
  if (insertion_node_ && insertion_node_->record.IsLeaf != 0) {
    insertion_node_->record.IsLeaf = 0;
    if (update_depth_ == 0) {
      const QModelIndex changed = IndexOf(insertion_node_);
      emit dataChanged(changed, changed, {Qt::DecorationRole});
    }
  }
  Node* parent = insertion_node_ ? insertion_node_ : root_.get();
  // The child goes to row 0, ahead of existing children. The cursor then moves into it, so
  // repeated calls build a chain one level deeper each time.
  Node* added = Insert(parent, 0, tree_text, symbol_text, pinyin, meaning);
  insertion_parent_ = insertion_node_;
  insertion_node_ = added;
}

TSymbolTreeModel::Node* TSymbolTreeModel::PreviousInOrder(Node* node) {
  if (node == nullptr || node->parent == nullptr) return nullptr;
  if (node->row == 0) {
    // The first child: its parent comes before it (none for the first
    // top-level node, whose parent is the hidden root).
    return node->parent->parent ? node->parent : nullptr;
  }
  // For a node that isn't a first child, the predecessor is the last descendant of its previous
  // sibling. With top-level A having children A1 and A2, and A2 having child X, the node before
  // A's next sibling B is X.
  Node* previous = node->parent->children[node->row - 1].get();
  while (!previous->children.empty()) previous = previous->children.back().get();
  return previous;
}

void TSymbolTreeModel::NodeMoveUp() {
  // After an AddSubNode the cursor returns to the node the child was added under. Repeated calls
  // keep stepping back until both cursor nodes are null, and then AddNode appends at the top
  // level.
  insertion_node_ = insertion_parent_;
  insertion_parent_ = PreviousInOrder(insertion_node_);
}

void TSymbolTreeModel::BeginUpdate() {
  if (update_depth_++ == 0) beginResetModel();
}

void TSymbolTreeModel::EndUpdate() {
  // update_depth_ counts nested brackets, so only the outermost pair reaches the reset. An
  // EndUpdate with no open bracket is ignored.
  if (update_depth_ == 0) return;
  if (--update_depth_ == 0) endResetModel();
}

void TSymbolTreeModel::SetExpandedQuery(std::function<bool(const QModelIndex&)> is_expanded) {
  is_expanded_ = std::move(is_expanded);
}

const SymbolNode* TSymbolTreeModel::Record(const QModelIndex& index) const {
  const Node* node = NodeOf(index);
  return node ? &node->record : nullptr;
}

int TSymbolTreeModel::ImageIndex(const QModelIndex& index) const {
  const Node* node = NodeOf(index);
  if (node == nullptr || index.column() != 0) return -1;
  if (node->record.IsLeaf == 1) return kTreeImageLeaf;
  // Without a query callback every group shows the closed image.
  return is_expanded_ && is_expanded_(index) ? kTreeImageOpen : kTreeImageClosed;
}

QModelIndex TSymbolTreeModel::InsertionNode() const { return IndexOf(insertion_node_); }

QModelIndex TSymbolTreeModel::InsertionParent() const { return IndexOf(insertion_parent_); }

QModelIndex TSymbolTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return QModelIndex();
  // A valid parent index from another model maps to null, which gives an invalid index.
  const Node* owner = parent.isValid() ? NodeOf(parent) : root_.get();
  if (owner == nullptr || row >= static_cast<int>(owner->children.size())) return QModelIndex();
  return createIndex(row, 0, owner->children[row].get());
}

QModelIndex TSymbolTreeModel::parent(const QModelIndex& child) const {
  const Node* node = NodeOf(child);
  return node ? IndexOf(node->parent) : QModelIndex();
}

int TSymbolTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children.
  if (parent.column() > 0) return 0;
  const Node* owner = parent.isValid() ? NodeOf(parent) : root_.get();
  return owner ? static_cast<int>(owner->children.size()) : 0;
}

int TSymbolTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TSymbolTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant TSymbolTreeModel::data(const QModelIndex& index, int role) const {
  const Node* node = NodeOf(index);
  if (node == nullptr || index.column() != 0) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdU16String(node->record.TreeText);
    case Qt::ToolTipRole: {
      // The whole caption, which a narrow panel cuts, and the meaning where
      // it says more than the caption.
      QString tip = QString::fromStdU16String(node->record.TreeText);
      const QString meaning = QString::fromStdU16String(node->record.Meaning);
      // The meaning is added only when the caption doesn't already contain it; a caption "ab" with
      // meaning "ab" stays on one line.
      if (!meaning.isEmpty() && !tip.contains(meaning)) tip += QLatin1Char('\n') + meaning;
      return tip;
    }
    case Qt::DecorationRole:
      if (images_ == nullptr) return QVariant();
      return images_->Icon(ImageIndex(index));
    default:
      return QVariant();
  }
}

Qt::ItemFlags TSymbolTreeModel::flags(const QModelIndex& index) const {
  if (NodeOf(index) == nullptr) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TSymbolTreeModel::NotifyExpansionChanged(const QModelIndex& index) {
  // Indexes that don't belong to this model are dropped.
  if (NodeOf(index) == nullptr) return;
  emit dataChanged(index, index, {Qt::DecorationRole});
}

void ConfigureDictTree(QTreeView* tree, TSymbolTreeModel* model, const TImageList* images) {
  model->SetImages(images);
  tree->setModel(model);
  tree->setHeaderHidden(true);
  tree->setUniformRowHeights(true);
  tree->setIconSize(QSize(16, 16));
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  // The minimum and default section sizes of 600 keep the single column at least that wide, rather
  // than squeezing it to the view.
  tree->header()->setMinimumSectionSize(600);
  tree->header()->setDefaultSectionSize(600);
  tree->header()->setStretchLastSection(true);
  tree->header()->resizeSection(0, 600);
  QPointer<QTreeView> view(tree);
  // After the tree is destroyed the callback answers false, so every group falls back to the
  // closed image.
  model->SetExpandedQuery([view](const QModelIndex& index) { return view && view->isExpanded(index); });
  // Both signals carry the row, so its open or closed icon is repainted at once.
  QObject::connect(tree, &QTreeView::expanded, model, &TSymbolTreeModel::NotifyExpansionChanged);
  QObject::connect(tree, &QTreeView::collapsed, model, &TSymbolTreeModel::NotifyExpansionChanged);
}

void ConnectDictTreeFocus(QTreeView* tree, std::function<void(const SymbolNode&)> on_focused) {
  QItemSelectionModel* selection = tree->selectionModel();
  // A tree without a model has no selection model, and nothing is connected.
  if (selection == nullptr) return;
  // The tree is the context object, so the connection ends when the tree is destroyed.
  QObject::connect(selection, &QItemSelectionModel::currentChanged, tree,
                   [tree, on_focused = std::move(on_focused)](const QModelIndex& current) {
                     const auto* model = qobject_cast<const TSymbolTreeModel*>(tree->model());
                     const SymbolNode* record = model ? model->Record(current) : nullptr;
                     // A current index that is invalid or from another model calls nothing.
                     if (record == nullptr) return;
                     // A copy: the handler may change the tree.
                     const SymbolNode chosen = *record;
                     on_focused(chosen);
                   });
}

void ChangeLvInfo(QTreeWidget* lv_info, const SymbolNode& record) {
  if (lv_info->columnCount() < 2) lv_info->setColumnCount(2);
  // clear removes every earlier row, so exactly one row remains; the widget owns the new item.
  lv_info->clear();
  auto* row = new QTreeWidgetItem(lv_info);
  row->setText(0, QString::fromStdU16String(record.Pinyin));
  row->setText(1, QString::fromStdU16String(record.Meaning));
}
