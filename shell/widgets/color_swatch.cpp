/*
 * Paints a framed rectangle in a colour value and turns mouse presses into a signal, leaving the
 * choice of colour to whoever listens.
 */
#include "color_swatch.h"

#include <QMouseEvent>
#include <QPainter>

#include "color_value.h"

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setMinimumSize(24, 16);
}

void ColorSwatch::setColor(int color) {
  if (color == color_) return;
  color_ = color;
  update();
  emit colorChanged(color_);
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColorFromColorValue(color_));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorSwatch::mousePressEvent(QMouseEvent* event) {
  // Emitted before the base handler runs, whatever that handler does with the event.
  emit mousePressed(event->button());
  QWidget::mousePressEvent(event);
}
