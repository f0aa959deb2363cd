#pragma once
// dxbStyle: the tool bar's style list. A pick-only drop-down; each row of
// its popup is a small preview of the style (fitted, aspect kept) beside
// the style's short name, and the closed list shows the short name with
// the whole caption as its tool tip. Item i is style i, as thumbnail i of
// the gallery; the pictures come from the gallery, so they show what the
// gallery shows.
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

  // The preview box at the start of every row with a picture.
  static constexpr int kPreviewWidth = 44;
  static constexpr int kPreviewHeight = 32;

  explicit TStyleItemDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void SetPictureSource(CountSource count, PictureSource picture);
  int PictureCount() const { return count_ ? count_() : 0; }
  QImage PictureOf(int row) const;

  // A row in 0..PictureCount()-1 holds the preview box and the name beside
  // it; other rows are drawn and measured as plain text rows.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Where a row's preview is drawn: fitted into the preview box.
  static QRect PreviewRect(const QRect& row, const QSize& picture);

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
  // The list becomes wide enough for the longest short name.
  void SetItems(const QStringList& captions);

  // The caption shown in the closed list; by default the current item's.
  // A set text stays until the next change of the index.
  void SetShownText(const QString& text);
  QString ShownText() const { return shown_text_.value_or(currentText()); }
  // What the closed list displays: the short name of ShownText().
  QString DisplayedText() const;

  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FitWidth();
  void ShowTip();

  TStyleItemDelegate* delegate_ = nullptr;
  std::optional<QString> shown_text_;
};
