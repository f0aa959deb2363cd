#pragma once
// The program's identity on the desktop: its desktop file name and icon.

#include <QIcon>

// The application id (the desktop file's name without ".desktop").
inline constexpr char kDesktopFileName[] = "org.velmora.Velmora";

// The icon of the icon theme named like the application id; where the theme
// has none, the icon shipped in the program (every size of desktop/icons).
QIcon AppIcon();
