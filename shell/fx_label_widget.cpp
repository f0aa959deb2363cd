/*
 * Paints the caption centred in black on a white background, in the named font or a fixed default,
 * and reports every resize through sizeChanged. The setters repaint only when the value actually
 * changes.
 */
#include "fx_label_widget.h"

#include <QPainter>

TFxLabelWidget::TFxLabelWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FxLabel1"));
  resize(133, 161);
}

void TFxLabelWidget::SetCaption(const std::u16string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void TFxLabelWidget::SetFontName(const std::string& name) {
  if (name == font_name_) return;
  font_name_ = name;
  update();
}

void TFxLabelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (caption_.empty()) return;
  QFont font(font_name_.empty() ? QStringLiteral("Noto Serif CJK SC") : QString::fromStdString(font_name_));
  // Five eighths of the height: a widget 161 high uses 100 px (805 / 8 in integer division).
  font.setPixelSize(height() * 5 / 8);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // The caption is held as UTF-16 and converted using its explicit length.
  painter.drawText(rect(), Qt::AlignCenter,
                   QString::fromUtf16(caption_.data(), static_cast<qsizetype>(caption_.size())));
}

void TFxLabelWidget::resizeEvent(QResizeEvent* event) {
  // The base handler runs first, then the signal.
  QWidget::resizeEvent(event);
  emit sizeChanged();
}
