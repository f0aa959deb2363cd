#pragma once
// Colours as the scripts and the renderer see them: a TColor int, either
// 0x00BBGGRR or a system colour (top byte 0x80, low byte the index).

#include <QColor>

// The QColor a colour value shows; system colours follow the application palette.
QColor QColorFromColorValue(int value);
// 0x00BBGGRR of an on-screen colour.
int ColorValueFromQColor(const QColor& color);
