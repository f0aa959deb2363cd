/*
 * Converts between the scripts' integer colour values and QColor.
 */
#include "color_value.h"

#include <QApplication>
#include <QPalette>

QColor QColorFromColorValue(int value) {
  const auto v = static_cast<unsigned>(value);
  // A top byte of 0x80 marks a system colour: its low byte picks a palette role, and any unlisted
  // index gives the window colour.
  if ((v & 0xFF000000u) == 0x80000000u) {
    const QPalette palette = QApplication::palette();
    switch (v & 0xFFu) {
      case 0x05: return palette.color(QPalette::Base);             // window background
      case 0x08: return palette.color(QPalette::Text);             // window text
      case 0x0D: return palette.color(QPalette::Highlight);
      case 0x0E: return palette.color(QPalette::HighlightedText);
      case 0x0F: return palette.color(QPalette::Button);           // button face
      default: return palette.color(QPalette::Window);
    }
  }
  // Otherwise the low bytes are red, green, blue from the least significant up, e.g. 0x0000FF
  // gives pure red.
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int ColorValueFromQColor(const QColor& color) {
  // Alpha is dropped and a system colour is never produced, so a system colour comes back as its
  // current palette RGB.
  return (color.blue() << 16) | (color.green() << 8) | color.red();
}
