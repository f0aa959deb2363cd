#include "style_combo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStylePainter>
#include <algorithm>

#include "thumbnail_view.h"

namespace {

// A 1-pixel frame along the inside of rect.
void FrameRect(QPainter* painter, const QRect& rect, const QColor& colour) {
  if (rect.isEmpty()) return;
  painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
  painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
  painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
  painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

}  // namespace

void TStyleItemDelegate::SetPictureSource(CountSource count, PictureSource picture) {
  count_ = std::move(count);
  picture_ = std::move(picture);
}

QImage TStyleItemDelegate::PictureOf(int row) const {
  if (row < 0 || row >= PictureCount() || !picture_) return QImage();
  return picture_(row);
}

QColor TStyleItemDelegate::StateColor(const QStyleOptionViewItem& option) {
  const QPalette::ColorGroup group = option.state & QStyle::State_Enabled
                                         ? (option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive)
                                         : QPalette::Disabled;
  return option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Base);
}

QSize TStyleItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const int row = index.row();
  if (row < 0 || row >= PictureCount()) return size;
  const QImage picture = PictureOf(row);
  size.setHeight(picture.height());
  size.setWidth(std::max(size.width(), picture.width()));
  return size;
}

void TStyleItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const int row = index.row();
  if (row < 0 || row >= PictureCount()) return;
  const QColor colour = StateColor(option);
  const QRect rect = option.rect;
  painter->save();
  painter->setClipRect(rect);
  // What the picture leaves free shows the state colour, not old pixels.
  painter->fillRect(rect, colour);
  painter->drawImage(rect.topLeft(), PictureOf(row));
  FrameRect(painter, rect, colour);
  FrameRect(painter, rect.adjusted(1, 1, -1, -1), colour);
  painter->restore();
}

TStyleCombo::TStyleCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setFixedWidth(100);
  delegate_ = new TStyleItemDelegate(this);
  setItemDelegate(delegate_);
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    shown_text_.reset();
    update();
  });
}

void TStyleCombo::SetThumbnails(const TThumbnailView* thumbnails) {
  QPointer<const TThumbnailView> view(thumbnails);
  SetPictureSource([view] { return view ? view->Count() : 0; },
                   [view](int index) { return view ? view->Picture(index) : QImage(); });
}

void TStyleCombo::SetPictureSource(TStyleItemDelegate::CountSource count, TStyleItemDelegate::PictureSource picture) {
  delegate_->SetPictureSource(std::move(count), std::move(picture));
  update();
}

void TStyleCombo::SetItems(const QStringList& captions) {
  {
    const QSignalBlocker quiet(this);
    clear();
    addItems(captions);
    setCurrentIndex(-1);
  }
  shown_text_.reset();
  update();
}

void TStyleCombo::SetShownText(const QString& text) {
  shown_text_ = text;
  update();
}

void TStyleCombo::showPopup() {
  // The list opens wide enough for the widest picture.
  int widest = 0;
  for (int row = 0; row < count(); ++row) widest = std::max(widest, delegate_->PictureOf(row).width());
  QAbstractItemView* list = view();
  const int extra = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
  list->setMinimumWidth(widest > 0 ? widest + extra : 0);
  QComboBox::showPopup();
}

void TStyleCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  if (shown_text_) {
    option.currentText = *shown_text_;
    option.currentIcon = QIcon();
  }
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
