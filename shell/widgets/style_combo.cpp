/*
 * Builds a pick-only combo box whose popup rows draw a fitted picture beside a shortened name. The
 * pictures are fetched on demand through two callbacks: one reports how many rows have pictures
 * and the other returns the picture for a row. TStyleCombo owns a TStyleItemDelegate.
 * SetThumbnails or SetPictureSource hands the callbacks to the delegate, which calls them again on
 * every measure and paint, so no pictures are kept here. The closed field paints DisplayedText,
 * taken from an optional override text or the current item's text, and the tool tip follows the
 * same text.
 */
#include "style_combo.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStylePainter>
#include <algorithm>

#include "style_caption.h"
#include "thumbnail_view.h"

namespace {

// Space around the preview box and between it and the name.
constexpr int kRowPadding = 2;
constexpr int kGap = 8;
// The list's narrowest closed width.
constexpr int kMinimumWidth = 100;

}  // namespace

// Either callback may be empty. With no count callback PictureCount is 0 and every row is drawn as
// plain text. With no picture callback the rows keep their preview layout, but PictureOf yields a
// null image, so no preview is drawn.
void TStyleItemDelegate::SetPictureSource(CountSource count, PictureSource picture) {
  count_ = std::move(count);
  picture_ = std::move(picture);
}

// The row is checked against PictureCount first, so the picture callback is only called with a row
// in 0..count-1.
QImage TStyleItemDelegate::PictureOf(int row) const {
  if (row < 0 || row >= PictureCount() || !picture_) return QImage();
  return picture_(row);
}

// The box is indented by kRowPadding and centred vertically; a 40-high row at top 100 gives a box
// top of 100 + (40 - 32) / 2 = 104. FitInto then shrinks it to the picture's aspect, and a null
// picture gives an empty rect.
QRect TStyleItemDelegate::PreviewRect(const QRect& row, const QSize& picture) {
  const QRect box(row.left() + kRowPadding, row.top() + (row.height() - kPreviewHeight) / 2, kPreviewWidth,
                  kPreviewHeight);
  return TThumbnailView::FitInto(picture, box);
}

// The width is padding, preview, gap, the name, then two gaps of right margin; an 80-pixel name
// gives 2 + 44 + 8 + 80 + 16 = 150. The height is the larger of the padded preview (36) and the
// padded font line.
QSize TStyleItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row();
  if (row < 0 || row >= PictureCount()) return QStyledItemDelegate::sizeHint(option, index);
  const QString name = StyleShortName(index.data(Qt::DisplayRole).toString());
  const int text = option.fontMetrics.horizontalAdvance(name);
  return QSize(kRowPadding + kPreviewWidth + kGap + text + 2 * kGap,
               std::max(kPreviewHeight + 2 * kRowPadding, option.fontMetrics.height() + 2 * kRowPadding));
}

void TStyleItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const int row = index.row();
  if (row < 0 || row >= PictureCount()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The copy filled from the index serves only the background panel; the name is drawn separately
  // further down.
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // The chosen row in the highlight colour; others as the style draws an
  // item's background (hovering included).
  item.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : nullptr;
  const bool selected = option.state & QStyle::State_Selected;
  // save and restore keep the pen and render hint set here from reaching the next item the view
  // paints.
  painter->save();
  if (selected)
    painter->fillRect(option.rect, option.palette.brush(QPalette::Active, QPalette::Highlight));
  else if (style)
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

  const QImage picture = PictureOf(row);
  const QRect preview = PreviewRect(option.rect, picture.size());
  // A null picture gives an empty preview rect, and then neither the image nor its outline is
  // drawn.
  if (!preview.isEmpty()) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(preview, picture);
    painter->setPen(option.palette.color(QPalette::Mid));
    // adjusted(-1, -1, 0, 0) with a one-pixel pen puts the outline just outside the image on all
    // four sides.
    painter->drawRect(preview.adjusted(-1, -1, 0, 0));
  }
  painter->setPen(option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
  const int text_left = option.rect.left() + kRowPadding + kPreviewWidth + kGap;
  // For a row spanning x 0..149 the text starts at 54 and is 149 - 54 - 8 = 87 wide.
  const QRect text(text_left, option.rect.top(), option.rect.right() - text_left - kGap, option.rect.height());
  const QString name = StyleShortName(index.data(Qt::DisplayRole).toString());
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(name, Qt::ElideRight, text.width()));
  painter->restore();
}

TStyleCombo::TStyleCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // The combo box keeps this width until SetItems or a font or style change runs FitWidth.
  setFixedWidth(kMinimumWidth);
  // An ordinary popup: a list below the field, about ten rows high.
  setMaxVisibleItems(10);
  delegate_ = new TStyleItemDelegate(this);
  setItemDelegate(delegate_);
  // Any index change drops an override text, so ShownText falls back to the current item before
  // the tip and field are refreshed.
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    shown_text_.reset();
    ShowTip();
    update();
  });
  ShowTip();
}

// The QPointer becomes null when the gallery is destroyed, and the callbacks then report 0
// pictures and null images.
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
    // The blocker is scoped so that it lifts before the refresh below. Because it also hides the
    // index change, shown_text_ has to be reset by hand.
    const QSignalBlocker quiet(this);
    clear();
    addItems(captions);
    setCurrentIndex(-1);
  }
  shown_text_.reset();
  FitWidth();
  ShowTip();
  update();
}

void TStyleCombo::SetShownText(const QString& text) {
  shown_text_ = text;
  ShowTip();
  update();
}

QString TStyleCombo::DisplayedText() const { return StyleShortName(ShownText()); }

void TStyleCombo::FitWidth() {
  int widest = 0;
  for (int row = 0; row < count(); ++row)
    widest = std::max(widest, fontMetrics().horizontalAdvance(StyleShortName(itemText(row))));
  // What the style keeps for the frame and the arrow, beside the text.
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style is asked for the edit field of a control 1000 wide, and what is left over is the
  // frame and arrow. A 970-wide field means 30 of chrome, so a widest name of 120 gives 120 + 30 +
  // 2 = 152, and never less than kMinimumWidth.
  constexpr int kProbe = 1000;
  option.rect = QRect(0, 0, kProbe, height());
  const int field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
  setFixedWidth(std::max(kMinimumWidth, widest + (kProbe - field) + 2));
}

void TStyleCombo::ShowTip() {
  const QString shown = ShownText();
  setToolTip(shown.isEmpty() ? tr("Style") : tr("Style: %1").arg(shown));
}

void TStyleCombo::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  // A new font or style changes text widths and chrome, so the fixed width is measured again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FitWidth();
}

void TStyleCombo::showPopup() {
  // The list opens as wide as its widest row needs (a preview and a short
  // name), not as wide as the whole captions the items hold.
  QAbstractItemView* list = view();
  const int widest = count() > 0 ? list->sizeHintForColumn(0) : 0;
  const int extra = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
  // For a field 100 wide, a widest row of 150, a frame of 1 and a bar of 15, the result is
  // max(100, 150 + 2 + 15) = 167.
  const int wanted = std::max(width(), widest + extra);
  // The minimum width is cleared so that the list doesn't hold the popup wider than wanted.
  list->setMinimumWidth(0);
  QComboBox::showPopup();
  QWidget* popup = list->window();
  // The resize comes after showPopup because showPopup sets the popup's geometry itself. When the
  // list has no separate top-level window, nothing is resized.
  if (popup && popup != window()) popup->resize(wanted, popup->height());
}

void TStyleCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The frame and arrow are drawn from the same option, with the short name in place of the
  // current text and without the item's icon.
  option.currentText = DisplayedText();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
