#pragma once
// ImageList1: the small icons of the symbol library tree, drawn in code.
// 0 a group (closed folder), 1 an opened group (open folder), 2 a symbol.

#include <QIcon>
#include <QList>
#include <QObject>

class TImageList : public QObject {
  Q_OBJECT

 public:
  explicit TImageList(QObject* parent = nullptr) : QObject(parent) {}

  int Count() const { return static_cast<int>(icons_.size()); }
  // An empty icon for an index outside the list.
  QIcon Icon(int index) const { return index >= 0 && index < Count() ? icons_[index] : QIcon(); }
  void Add(const QIcon& icon) { icons_.append(icon); }

 private:
  QList<QIcon> icons_;
};

enum TTreeImage { kTreeImageClosed = 0, kTreeImageOpen = 1, kTreeImageLeaf = 2 };

// The three tree icons at 16 x 16 (and a 32 x 32 rendering for high density
// screens), named "ImageList1".
TImageList* MakeTreeImageList(QObject* parent);

// One icon picture at a given square size; exposed for the tests.
QImage DrawTreeIcon(TTreeImage which, int size);
