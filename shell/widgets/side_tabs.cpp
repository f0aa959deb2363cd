/*
 * Draws the side tab bar itself instead of through the style. Each tab is a cell with its icon
 * centred at the top and its caption below, on a rounded fill for the selected tab and a faint one
 * for the hovered tab. All tabs get one size, computed from the widest caption, so the column
 * stays even. TSideTabWidget installs this bar at the west side with scrolling and eliding off.
 */
#include "side_tabs.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionTab>
#include <algorithm>

namespace {

constexpr int kIconSize = 22;
constexpr int kPadding = 6;
constexpr int kMinimumWidth = 64;

// Linear blend per channel: amount 0 gives from, 1 gives to; the result is opaque.
QColor Mix(const QColor& from, const QColor& to, double amount) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                          from.greenF() + (to.greenF() - from.greenF()) * amount,
                          from.blueF() + (to.blueF() - from.blueF()) * amount);
}

}  // namespace

TSideTabBar::TSideTabBar(QWidget* parent) : QTabBar(parent) {
  setIconSize(QSize(kIconSize, kIconSize));
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  // Makes State_MouseOver in the tab's style option follow the pointer, which paintEvent uses for
  // the hover fill.
  setAttribute(Qt::WA_Hover);
}

QSize TSideTabBar::tabSizeHint(int) const {
  int widest = 0;
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, fontMetrics().horizontalAdvance(QString(tabText(i)).remove(QLatin1Char('&'))));
  // The index is ignored: every tab is the widest caption plus four paddings, at least 64;
  // captions 40 and 70 wide give max(64, 70 + 24) = 94.
  const int width = std::max(kMinimumWidth, widest + 4 * kPadding);
  // Padding, icon, half a padding, a text line, padding: with a 16-pixel line that is 6 + 22 + 3 +
  // 16 + 6 = 53.
  const int height = kPadding + kIconSize + kPadding / 2 + fontMetrics().height() + kPadding;
  return QSize(width, height);
}

void TSideTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab option;
    initStyleOption(&option, i);
    // The inset leaves a gap between the fills of neighbouring tabs.
    const QRect tab = tabRect(i).adjusted(2, 1, -2, -1);
    const bool selected = i == currentIndex();
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (selected || hovered) {
      const QColor highlight = palette().color(QPalette::Highlight);
      // Hovering shows 18% of the highlight over the window colour.
      const QColor fill = selected ? highlight : Mix(palette().color(QPalette::Window), highlight, 0.18);
      QPainterPath shape;
      // The half-pixel inset places the antialiased outline on pixel centres.
      shape.addRoundedRect(QRectF(tab).adjusted(0.5, 0.5, -0.5, -0.5), 4.0, 4.0);
      p.fillPath(shape, fill);
    }
    const QIcon::Mode mode = !isTabEnabled(i) ? QIcon::Disabled : selected ? QIcon::Selected : QIcon::Normal;
    const QRect icon(tab.center().x() - kIconSize / 2, tab.top() + kPadding, kIconSize, kIconSize);
    tabIcon(i).paint(&p, icon, Qt::AlignCenter, mode);
    // The text starts half a padding below the icon, as tabSizeHint counts it.
    const QRect text(tab.left(), icon.bottom() + kPadding / 2, tab.width(), fontMetrics().height());
    style()->drawItemText(&p, text, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isTabEnabled(i), tabText(i),
                          selected ? QPalette::HighlightedText : QPalette::WindowText);
    // The focus frame sits inside the selected tab's fill, only while the bar has the keyboard
    // focus.
    if (selected && hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = tab.adjusted(2, 2, -2, -2);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
  }
}

TSideTabWidget::TSideTabWidget(QWidget* parent) : QTabWidget(parent) {
  bar_ = new TSideTabBar(this);
  setTabBar(bar_);
  // The bar stands at the left edge; its own tabSizeHint still gives each tab its
  // icon-above-caption size.
  setTabPosition(QTabWidget::West);
  setDocumentMode(true);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
}
