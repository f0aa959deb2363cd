/*
 * Draws the three library tree icons with QPainter paths and bundles them into an image list.
 * DrawTreeIcon prepares a transparent square image, turns on antialiasing and scales the 16-unit
 * grid to the size asked for, then hands the painter to one of three drawing helpers.
 * MakeTreeImageList renders each icon at 16 and 32 pixels into one QIcon and adds them in enum
 * order, so a list index equals its TTreeImage value.
 */
#include "tree_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kFolderBack(0xd9, 0xa4, 0x2c);
const QColor kFolderFront(0xf6, 0xcd, 0x5a);
const QColor kFolderEdge(0x8a, 0x62, 0x10);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperEdge(0x5a, 0x6a, 0x80);
const QColor kInk(0xb0, 0x1c, 0x1c);

// Everything is laid out on a 16-unit grid and scaled to the size asked for.
void DrawClosedFolder(QPainter& p) {
  QPainterPath body;
  // Outlines sit on half units so that at 16 pixels a 1-unit pen covers whole pixels, for example
  // x 1.5 spans pixel column 1 exactly.
  body.moveTo(1.5, 3.5);
  body.lineTo(6.0, 3.5);
  body.lineTo(7.5, 5.0);
  body.lineTo(14.5, 5.0);
  body.lineTo(14.5, 13.5);
  body.lineTo(1.5, 13.5);
  body.closeSubpath();
  p.setPen(QPen(kFolderEdge, 1.0));
  p.setBrush(kFolderBack);
  p.drawPath(body);
  // The front panel is drawn after the body with the same edge pen, so it covers the body's lower
  // part and leaves only the tab and a strip above it visible.
  p.setBrush(kFolderFront);
  p.drawRect(QRectF(1.5, 6.5, 13.0, 7.0));
}

void DrawOpenFolder(QPainter& p) {
  QPainterPath back;
  back.moveTo(1.5, 3.5);
  back.lineTo(6.0, 3.5);
  back.lineTo(7.5, 5.0);
  back.lineTo(13.5, 5.0);
  back.lineTo(13.5, 7.5);
  back.lineTo(1.5, 13.5);
  back.closeSubpath();
  p.setPen(QPen(kFolderEdge, 1.0));
  p.setBrush(kFolderBack);
  p.drawPath(back);
  // The front flap leans forward.
  QPainterPath flap;
  flap.moveTo(4.0, 7.5);
  flap.lineTo(15.5, 7.5);
  flap.lineTo(12.5, 13.5);
  flap.lineTo(1.5, 13.5);
  flap.closeSubpath();
  p.setBrush(kFolderFront);
  p.drawPath(flap);
}

void DrawLeaf(QPainter& p) {
  // A sheet with a folded corner and a short red brush mark.
  QPainterPath sheet;
  sheet.moveTo(3.5, 1.5);
  sheet.lineTo(10.0, 1.5);
  sheet.lineTo(12.5, 4.0);
  sheet.lineTo(12.5, 14.5);
  sheet.lineTo(3.5, 14.5);
  sheet.closeSubpath();
  p.setPen(QPen(kPaperEdge, 1.0));
  p.setBrush(kPaper);
  p.drawPath(sheet);
  // These two strokes draw the fold where the sheet path cuts its top-right corner, down from (10,
  // 1.5) and across to (12.5, 4.0).
  p.drawLine(QPointF(10.0, 1.5), QPointF(10.0, 4.0));
  p.drawLine(QPointF(10.0, 4.0), QPointF(12.5, 4.0));
  p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5.5, 6.5), QPointF(10.5, 6.5));
  p.drawLine(QPointF(8.0, 5.0), QPointF(8.0, 12.5));
  p.drawLine(QPointF(5.5, 10.0), QPointF(10.5, 10.0));
}

}  // namespace

QImage DrawTreeIcon(TTreeImage which, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A newly constructed QImage holds uninitialised data, so it is cleared before anything is
  // painted.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // At size 32 the factor is 2, so the 1.0 pen becomes 2 pixels wide and (1.5, 3.5) lands at (3,
  // 7); a value outside the three cases leaves the image fully transparent.
  p.scale(size / 16.0, size / 16.0);
  switch (which) {
    case kTreeImageClosed:
      DrawClosedFolder(p);
      break;
    case kTreeImageOpen:
      DrawOpenFolder(p);
      break;
    case kTreeImageLeaf:
      DrawLeaf(p);
      break;
  }
  return image;
}

TImageList* MakeTreeImageList(QObject* parent) {
  auto* list = new TImageList(parent);
  list->setObjectName(QStringLiteral("ImageList1"));
  for (TTreeImage which : {kTreeImageClosed, kTreeImageOpen, kTreeImageLeaf}) {
    QIcon icon;
    // Both sizes go into one QIcon, which picks the pixmap that fits the size it is drawn at.
    icon.addPixmap(QPixmap::fromImage(DrawTreeIcon(which, 16)));
    icon.addPixmap(QPixmap::fromImage(DrawTreeIcon(which, 32)));
    list->Add(icon);
  }
  return list;
}
