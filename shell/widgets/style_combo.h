#pragma once
// dxbStyle: the tool bar's style list. A pick-only drop-down whose rows are
// the styles' preview pictures, each row as high as its picture, drawn
// unscaled at the row's top-left and framed twice (1 pixel each) in the
// colour of the row's state. Item i is style i, as thumbnail i of the
// gallery; the pictures come from the gallery.
//
// The change event is QComboBox::currentIndexChanged: it fires when the
// index really changes, from the program or the user.

#include <QComboBox>
#include <QImage>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class TThumbnailView;

// Draws and measures the rows of the list from a picture source.
class TStyleItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using CountSource = std::function<int()>;
  using PictureSource = std::function<QImage(int)>;

  explicit TStyleItemDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void SetPictureSource(CountSource count, PictureSource picture);
  int PictureCount() const { return count_ ? count_() : 0; }
  QImage PictureOf(int row) const;

  // dxbStyleMeasureItem: a row in 0..PictureCount()-1 is as high as its
  // picture; other rows keep the usual height.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // dxbStyleDrawItem: rows outside 0..PictureCount()-1 draw nothing.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The colour a row is framed in: the highlight colour when selected, the
  // list's base colour otherwise.
  static QColor StateColor(const QStyleOptionViewItem& option);

 private:
  CountSource count_;
  PictureSource picture_;
};

class TStyleCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit TStyleCombo(QWidget* parent = nullptr);

  // The pictures of the rows: thumbnail i's picture for item i.
  void SetThumbnails(const TThumbnailView* thumbnails);
  void SetPictureSource(TStyleItemDelegate::CountSource count, TStyleItemDelegate::PictureSource picture);
  TStyleItemDelegate* StyleDelegate() const { return delegate_; }

  // Replaces the items without a change event and leaves the index at -1
  // (a plain addItem on an empty list moves the index to 0 and reports it).
  void SetItems(const QStringList& captions);

  // The text shown in the closed list; by default the current item's text.
  // A set text stays until the next change of the index.
  void SetShownText(const QString& text);
  QString ShownText() const { return shown_text_.value_or(currentText()); }

  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TStyleItemDelegate* delegate_ = nullptr;
  std::optional<QString> shown_text_;
};
