#pragma once
// The icons of the window's commands, tool bars and settings pages: the
// desktop icon theme's icon where it has one by its freedesktop name, else
// the program's own line drawing, painted in the palette's text colour at
// the moment it is shown (so it suits light and dark themes alike).

#include <QIcon>

enum class TBarIcon {
  New,
  Open,
  Save,
  ExportPicture,
  Print,
  Copy,
  Exit,
  Help,
  About,
  Outline,
  VertMirror,
  HorzMirror,
  Shadow,
  ZoomIn,
  ZoomOut,
  ZoomFit,
  ZoomOriginal,
  PageGeneral,
  PageStyles,
  PageShadow,
  PageTexture,
  PageGradual,
  PageOther,
};

// The theme's icon of that kind, or the program's drawing of it.
QIcon BarIcon(TBarIcon which);
// The program's own drawing, whatever the theme has.
QIcon DrawnBarIcon(TBarIcon which);
