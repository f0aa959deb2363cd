#pragma once
// The program's look: the Fusion style with a warm light palette.

#include <QColor>

class QApplication;

void ApplySkin(QApplication& app);
// The background colour of the look (the palette's Window colour).
QColor SkinBackgroundColor();
