#pragma once
// Where the symbol label sits in its scroll box: centred when it is smaller,
// at the edge (and the box scrolls) when it is as large or larger.

#include <QPoint>
#include <QSize>

inline int CentredLabelOffset(int box, int label) {
  // Integer divisions truncate toward zero, as C++ does.
  return box > label ? box / 2 - label / 2 : 0;
}

inline QPoint CentredLabelOrigin(QSize box, QSize label) {
  return QPoint(CentredLabelOffset(box.width(), label.width()), CentredLabelOffset(box.height(), label.height()));
}
