/*
 * Draws a vertical, scrollable list of fixed-size cards, one per appended picture. Each card shows
 * the picture fitted and centred, a bold name and a wrapped description split from its caption.
 * All geometry derives from kCellWidth, kCellHeight, kCellGap and the scroll values. CellRect maps
 * an index to viewport coordinates and IndexAt maps a point back, and painting, hit testing,
 * scrolling and tool tips all go through these two. Pictures that are null or fail to load are
 * replaced by a generated placeholder and flagged. Clicks, movement keys and, when enabled, the
 * wheel select through UserPick, which alone emits imageSelect; SetSelectedIndex selects silently.
 */
#include "thumbnail_view.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "style_caption.h"

namespace {

// This is the distance from one card's top to the next card's top.
constexpr int kPitch = TThumbnailView::kCellHeight + TThumbnailView::kCellGap;
// How much of the highlight colour tints the selected card.
constexpr double kSelectedTint = 0.22;

// Each colour channel is blended linearly in floating point: amount 0 gives from and 1 gives to,
// and a channel at 1.0 blended toward 0.0 by 0.22 gives 0.78. Alpha is not blended and the result
// is opaque.
QColor Mix(const QColor& from, const QColor& to, double amount) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                          from.greenF() + (to.greenF() - from.greenF()) * amount,
                          from.blueF() + (to.blueF() - from.blueF()) * amount);
}

// text wrapped at word boundaries into the lines that fit box, each centred;
// the last line that fits ends in an ellipsis when text goes on.
void DrawWrapped(QPainter& p, const QRect& box, const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  // At least one line is drawn, even when the box is shorter than a line.
  const int max_lines = std::max(1, box.height() / metrics.lineSpacing());
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(box.width());
    // On the last allowed line, all the remaining text from that line's start is collapsed to
    // single spaces and elided to the box width. With 2 lines allowed, the second line therefore
    // holds everything left over, ending in an ellipsis if it is too wide.
    if (lines.size() + 1 == max_lines) {
      lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, box.width());
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  // The lines are centred as a block. A 60-high box with 2 lines of spacing 15 starts 15 below the
  // box top.
  const int top = box.top() + (box.height() - static_cast<int>(lines.size()) * metrics.lineSpacing()) / 2;
  p.setFont(font);
  for (int i = 0; i < lines.size(); ++i)
    p.drawText(QRect(box.left(), top + i * metrics.lineSpacing(), box.width(), metrics.lineSpacing()),
               Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, lines[i]);
}

}  // namespace

TThumbnailView::TThumbnailView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);  // flat
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setBackgroundRole(QPalette::Window);
  viewport()->setAutoFillBackground(true);
  // This runs before any resize, so the ranges are already valid for the empty list.
  UpdateScrollBars();
}

void TThumbnailView::Clear() {
  thumbs_.clear();
  // -1 means no card is selected.
  selected_ = -1;
  UpdateScrollBars();
  viewport()->update();
}

QColor TThumbnailView::FrameColor(bool selected) const {
  // A valid colour from SetFramed wins. Otherwise the palette's Base is used, tinted toward
  // Highlight by kSelectedTint when the card is selected.
  if (selected && selected_colour_.isValid()) return selected_colour_;
  if (!selected && unselected_colour_.isValid()) return unselected_colour_;
  const QColor base = palette().color(QPalette::Base);
  return selected ? Mix(base, palette().color(QPalette::Highlight), kSelectedTint) : base;
}

void TThumbnailView::SetFramed(int frame, const QColor& unselected, const QColor& selected) {
  // Identical settings return without a repaint.
  if (frame == frame_ && unselected == unselected_colour_ && selected == selected_colour_) return;
  frame_ = frame;
  unselected_colour_ = unselected;
  selected_colour_ = selected;
  viewport()->update();
}

void TThumbnailView::AppendFile(const QString& path) {
  QImageReader reader(path);
  // The auto transform applies any orientation stored in the file before sizing.
  reader.setAutoTransform(true);
  const QImage picture = reader.read();
  if (picture.isNull()) {
    // An unreadable file still adds a card, so every later picture keeps its index.
    thumbs_.push_back(Thumb{PlaceholderPicture(), QString(), true});
    UpdateScrollBars();
    viewport()->update();
    return;
  }
  AppendPicture(picture);
}

void TThumbnailView::AppendPicture(const QImage& picture) {
  if (picture.isNull()) {
    thumbs_.push_back(Thumb{PlaceholderPicture(), QString(), true});
  } else {
    thumbs_.push_back(Thumb{picture, QString(), false});
  }
  UpdateScrollBars();
  viewport()->update();
}

void TThumbnailView::SetPicture(int index, const QImage& picture) {
  if (index < 0 || index >= Count()) return;
  // The caption is kept. A null picture becomes the placeholder and is flagged. Only the cell is
  // repainted, because the cell size doesn't depend on the picture.
  thumbs_[index] = Thumb{picture.isNull() ? PlaceholderPicture() : picture, thumbs_[index].caption, picture.isNull()};
  viewport()->update(CellRect(index));
}

void TThumbnailView::SetCaption(int index, const QString& caption) {
  if (index < 0 || index >= Count()) return;
  thumbs_[index].caption = caption;
  viewport()->update(CellRect(index));
}

QString TThumbnailView::Caption(int index) const {
  return index >= 0 && index < Count() ? thumbs_[index].caption : QString();
}

void TThumbnailView::SetSelectedIndex(int index) {
  // Out-of-range indices, -1 included, are ignored, so this never clears the selection. Unlike
  // UserPick it emits nothing.
  if (index < 0 || index >= Count() || index == selected_) return;
  selected_ = index;
  ScrollToCell(index);
  viewport()->update();
}

QImage TThumbnailView::Picture(int index) const {
  return index >= 0 && index < Count() ? thumbs_[index].picture : QImage();
}

bool TThumbnailView::IsPlaceholder(int index) const {
  return index >= 0 && index < Count() && thumbs_[index].placeholder;
}

// ------------------------------------------------------------ geometry

int TThumbnailView::ContentHeight() const { return kCellGap + Count() * kPitch; }

int TThumbnailView::CellLeft() const {
  // Centred when the view is wider than a cell, else scrolled sideways.
  const int spare = viewport()->width() - kCellWidth;
  // A viewport 40 pixels wider than a cell puts every card at x 20. A narrower one shifts the
  // cards left by the horizontal scroll value.
  return spare > 0 ? spare / 2 : -horizontalScrollBar()->value();
}

QRect TThumbnailView::CellRect(int index) const {
  if (index < 0 || index >= Count()) return QRect();
  // Cards start kCellGap below the content top, each kPitch below the last, and are shifted up by
  // the vertical scroll.
  const int top = kCellGap + index * kPitch - verticalScrollBar()->value();
  return QRect(CellLeft(), top, kCellWidth, kCellHeight);
}

QRect TThumbnailView::FitInto(const QSize& picture_size, const QRect& box) {
  if (picture_size.isEmpty() || box.isEmpty()) return QRect();
  // The picture is scaled up or down to fit with its aspect kept, at least 1x1, then centred. A
  // 96x48 picture in a 44x32 box becomes 44x22, with 5 rows above it. An empty size or box gives
  // an empty rect.
  const QSize fitted = picture_size.scaled(box.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  return QRect(box.left() + (box.width() - fitted.width()) / 2, box.top() + (box.height() - fitted.height()) / 2,
               fitted.width(), fitted.height());
}

QRect TThumbnailView::PreviewRect(int index) const {
  const QRect cell = CellRect(index);
  if (cell.isNull()) return QRect();
  // InnerRect is relative to a card's top-left corner, so it is moved onto the card.
  return FitInto(thumbs_[index].picture.size(), InnerRect().translated(cell.topLeft()));
}

// IndexAt is the inverse of CellRect. x must fall inside the card column, y is turned into content
// offset past the top gap, and its remainder modulo kPitch must land on a card rather than on the
// gap below one. With scroll 0, y = kCellGap + kPitch + 3 hits index 1.
int TThumbnailView::IndexAt(const QPoint& pos) const {
  const int left = CellLeft();
  if (pos.x() < left || pos.x() >= left + kCellWidth) return -1;
  const int y = pos.y() + verticalScrollBar()->value() - kCellGap;
  if (y < 0) return -1;
  const int index = y / kPitch;
  if (index >= Count() || y % kPitch >= kCellHeight) return -1;
  return index;
}

// The value is at least 1, so page keys always move.
int TThumbnailView::RowsPerPage() const { return std::max(1, viewport()->height() / kPitch); }

void TThumbnailView::UpdateScrollBars() {
  const QSize area = viewport()->size();
  // The range is 0 when all content fits. Horizontal scrolling appears only when the viewport is
  // narrower than one card.
  verticalScrollBar()->setRange(0, std::max(0, ContentHeight() - area.height()));
  verticalScrollBar()->setPageStep(std::max(1, area.height()));
  verticalScrollBar()->setSingleStep(kPitch / 4);
  horizontalScrollBar()->setRange(0, std::max(0, kCellWidth - area.width()));
  horizontalScrollBar()->setPageStep(std::max(1, area.width()));
  horizontalScrollBar()->setSingleStep(16);
}

void TThumbnailView::ScrollToCell(int index) {
  // Hidden (the tab not shown yet): the sizes are not final; showEvent
  // brings the selection into view instead.
  const QRect cell = CellRect(index);
  if (cell.isNull() || !viewport()->isVisible()) return;
  QScrollBar* bar = verticalScrollBar();
  // The view scrolls as little as possible. A card above the top is brought to kCellGap below the
  // edge, and one below the bottom to kCellGap above it. A fully visible card doesn't move.
  if (cell.top() < 0) {
    bar->setValue(bar->value() + cell.top() - kCellGap);
  } else if (cell.bottom() >= viewport()->height()) {
    // bottom() is inclusive, hence the + 1.
    bar->setValue(bar->value() + cell.bottom() + 1 + kCellGap - viewport()->height());
  }
}

QSize TThumbnailView::sizeHint() const {
  const int bar = verticalScrollBar()->sizeHint().width();
  // This is wide enough for one card plus a vertical scroll bar, and tall enough for three cards.
  return QSize(kCellWidth + bar + 2 * frameWidth(), 3 * kPitch + kCellGap + 2 * frameWidth());
}

// ------------------------------------------------------------ painting

QImage TThumbnailView::PlaceholderPicture() {
  // A crossed-out grey card: there is no preview for this style.
  QImage picture(96, 48, QImage::Format_RGB32);
  picture.fill(QColor(0xee, 0xee, 0xee));
  QPainter p(&picture);
  p.setPen(QColor(0x99, 0x99, 0x99));
  p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xc0, 0x40, 0x40), 2.0));
  const QRectF cross(36.0, 12.0, 24.0, 24.0);
  p.drawLine(cross.topLeft(), cross.bottomRight());
  p.drawLine(cross.topRight(), cross.bottomLeft());
  return picture;
}

void TThumbnailView::DrawCell(QPainter& p, int index) const {
  const QRect cell = CellRect(index);
  const Thumb& thumb = thumbs_[index];
  const bool selected = index == selected_;
  // The card: the frame colour, edged thinly, or by the highlight when chosen.
  p.fillRect(cell, FrameColor(selected));
  p.setBrush(Qt::NoBrush);
  if (selected) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
    // The 2-pixel highlight pen is inset by 1, so it stays inside the card.
    p.drawRect(QRectF(cell).adjusted(1.0, 1.0, -1.0, -1.0));
  } else {
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(cell.adjusted(0, 0, -1, -1));
  }

  const QRect preview = PreviewRect(index);
  if (!preview.isEmpty()) {
    // Smooth scaling is used only when the picture is resized; at its own size it is drawn pixel
    // for pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform, preview.size() != thumb.picture.size());
    p.drawImage(preview, thumb.picture);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(preview.adjusted(-1, -1, 0, 0));
  }

  // Without a caption the card shows only the picture.
  if (thumb.caption.isEmpty()) return;
  const TStyleCaption caption = SplitStyleCaption(thumb.caption);
  p.setPen(palette().color(QPalette::Text));
  if (!caption.name.isEmpty()) {
    QFont bold = font();
    bold.setBold(true);
    const QRect name = NameRect().translated(cell.topLeft());
    p.setFont(bold);
    p.drawText(name, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(bold).elidedText(caption.name, Qt::ElideRight, name.width()));
  }
  QFont small = font();
  // pointSizeF is not positive for pixel-sized fonts, which keep their size. Otherwise the font
  // shrinks to 90%, but not below 7 points.
  if (small.pointSizeF() > 0) small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.9));
  DrawWrapped(p, CaptionRect().translated(cell.topLeft()), caption.description, small);
}

void TThumbnailView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  const QRect dirty = event->rect();
  // The painter exists before this return; an empty list leaves only the auto-filled background.
  if (Count() == 0) return;
  const int scroll = verticalScrollBar()->value();
  // Only cards touching the dirty rect are drawn. Its top and bottom are mapped to card indices
  // and clamped, so a rect in the space after the last card redraws the last card.
  const int first = std::clamp((dirty.top() + scroll - kCellGap) / kPitch, 0, Count() - 1);
  const int last = std::clamp((dirty.bottom() + scroll - kCellGap) / kPitch, 0, Count() - 1);
  for (int i = first; i <= last; ++i) DrawCell(p, i);
}

void TThumbnailView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TThumbnailView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  UpdateScrollBars();
  // Sizes are final once the view is shown, so the deferred scroll happens here. With no selection
  // the rect is null and nothing scrolls.
  ScrollToCell(selected_);
}

// Cards are placed from the scroll values at paint time, so a scroll only needs a full repaint
// instead of moving viewport pixels.
void TThumbnailView::scrollContentsBy(int, int) { viewport()->update(); }

// ------------------------------------------------------------ picks

void TThumbnailView::UserPick(int index) {
  if (index < 0 || index >= Count()) return;
  ScrollToCell(index);
  // Picking the current card again still scrolls it into view but emits nothing.
  if (index == selected_) return;
  selected_ = index;
  viewport()->update();
  emit imageSelect(index);
}

void TThumbnailView::mousePressEvent(QMouseEvent* event) {
  // The right button selects too. Presses outside every card go to the base class.
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    const int index = IndexAt(event->position().toPoint());
    if (index >= 0) {
      UserPick(index);
      event->accept();
      return;
    }
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void TThumbnailView::keyPressEvent(QKeyEvent* event) {
  // Combinations with Ctrl, Alt or Meta go to the base class; Shift alone doesn't count as a
  // chord.
  const bool chord = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::NoModifier;
  if (Count() == 0 || chord) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  const int last = Count() - 1;
  const int current = selected_;
  int target = -1;
  switch (event->key()) {
    case Qt::Key_Up:
      // With no selection every movement key goes to card 0.
      target = current < 0 ? 0 : current - 1;
      break;
    case Qt::Key_Down:
      target = current < 0 ? 0 : current + 1;
      break;
    case Qt::Key_PageUp:
      target = current < 0 ? 0 : current - RowsPerPage();
      break;
    case Qt::Key_PageDown:
      target = current < 0 ? 0 : current + RowsPerPage();
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = last;
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  // Targets past either end are clamped. In a 10-card list with 5 rows per page, PageDown from 8
  // lands on 9.
  UserPick(std::clamp(target, 0, last));
  event->accept();
}

void TThumbnailView::wheelEvent(QWheelEvent* event) {
  if (!wheel_selects_ || Count() == 0) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // One step per notch (120); a forward turn moves up the list.
  wheel_rest_ += event->angleDelta().y();
  const int steps = wheel_rest_ / 120;
  wheel_rest_ -= steps * 120;
  if (steps != 0) {
    const int from = selected_ < 0 ? 0 : selected_ - steps;
    UserPick(std::clamp(from, 0, Count() - 1));
  }
  event->accept();
}

bool TThumbnailView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = IndexAt(help->pos());
    // The tip shows the whole caption and is tied to the card's rect, so it goes away when the
    // pointer leaves the card. Cards without a caption, and the gaps, hide any tip.
    if (index >= 0 && !thumbs_[index].caption.isEmpty()) {
      QToolTip::showText(help->globalPos(), thumbs_[index].caption, viewport(), CellRect(index));
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    // true is returned in both cases, so the base class never sees tool tip events.
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}
