/*
 * Applies the program's look to the whole application: the Fusion style with its standard palette,
 * five colours of which are replaced.
 */
#include "skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

void ApplySkin(QApplication& app) {
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Starting from the style's own palette keeps Fusion's value for every role not set below.
  QPalette palette = app.style()->standardPalette();
  palette.setColor(QPalette::Window, QColor(0xEE, 0xEA, 0xE2));
  palette.setColor(QPalette::Button, QColor(0xF2, 0xEE, 0xE6));
  palette.setColor(QPalette::Highlight, QColor(0xA8, 0x32, 0x2A));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, Qt::blue);
  app.setPalette(palette);
}

// Reads the live application palette, so it gives the skin's colour only once ApplySkin has run.
QColor SkinBackgroundColor() { return QApplication::palette().color(QPalette::Window); }
