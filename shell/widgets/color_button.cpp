/*
 * Builds the tool-bar colour button. Its drop-down holds one swatch action per entry of the
 * common-colour table plus a custom entry that opens QColorDialog. A menu pick, the dialog and a
 * direct call all go through setColor, which redraws the swatch icon and emits colorChanged only
 * when the value differs. Colours stay 0x00BBGGRR ints and become QColor only for drawing.
 */
#include "color_button.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "color_value.h"

namespace {

// The pixmap is filled with the colour and framed in grey so that light colours stay visible; the
// frame is one pixel smaller than the pixmap so that its right and bottom edges fall inside it.
QIcon SwatchIcon(const QColor& color, const QSize& size = QSize(16, 16)) {
  QPixmap pixmap(size);
  pixmap.fill(color);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x60, 0x60, 0x60));
  painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  return QIcon(pixmap);
}

// The swatch the button shows: wider than high, like a paint chip.
constexpr QSize kSwatchSize(28, 14);

struct NamedColor {
  const char* name;
  int value;  // 0x00BBGGRR
};

constexpr NamedColor kCommonColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},  {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},   {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},   {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

}  // namespace

TColorButton::TColorButton(const QString& caption, QWidget* parent) : QToolButton(parent) {
  // The caption is the button's name and tip; the tool bar shows it above
  // the button, which shows the colour itself.
  setText(caption);
  setToolTip(caption);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setIconSize(kSwatchSize);
  setPopupMode(QToolButton::InstantPopup);

  auto* menu = new QMenu(this);
  for (const NamedColor& c : kCommonColors) {
    QAction* action = menu->addAction(SwatchIcon(QColorFromColorValue(c.value)), tr(c.name));
    const int value = c.value;
    // The value is captured by copy, so each action sets its own table entry.
    connect(action, &QAction::triggered, this, [this, value] { setColor(value); });
  }
  menu->addSeparator();
  connect(menu->addAction(tr("Custom Color...")), &QAction::triggered, this, &TColorButton::chooseCustomColor);
  setMenu(menu);
  // color_ starts at 0 and setColor(0) would return early, so the first icon is drawn here.
  updateIcon();
}

void TColorButton::setColor(int color) {
  // An equal value returns early, so setting the current colour emits nothing.
  if (color == color_) return;
  color_ = color;
  updateIcon();
  emit colorChanged(color_);
}

void TColorButton::chooseCustomColor() {
  // The dialog opens on the current colour over the top-level window, titled with the caption; an
  // invalid result means it was cancelled.
  const QColor chosen = QColorDialog::getColor(QColorFromColorValue(color_), window(), text());
  if (chosen.isValid()) setColor(ColorValueFromQColor(chosen));
}

void TColorButton::updateIcon() { setIcon(SwatchIcon(QColorFromColorValue(color_), kSwatchSize)); }
