/*
 * Gives each command its icon. BarIcon uses the desktop theme's icon when ThemeName has a
 * freedesktop name that the theme provides; otherwise it uses a drawn icon. The drawn icon's
 * engine reads the application palette each time it paints, picks an ink by icon mode, scales a
 * 16-unit grid to the target rectangle and calls Draw. Draw builds each picture from small helpers
 * such as Polyline, Page, Tray, Magnifier and Sign, resetting the pen and brush first.
 */
#include "bar_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace {

// The desktop icon theme's name of each kind; null where themes have no
// standard name for it and the program's drawing is always used.
const char* ThemeName(TBarIcon which) {
  // Outline, Shadow and the Page kinds reach the default case, so they always get the drawing.
  switch (which) {
    case TBarIcon::New: return "document-new";
    case TBarIcon::Open: return "document-open";
    case TBarIcon::Save: return "document-save";
    case TBarIcon::ExportPicture: return "document-export";
    case TBarIcon::Print: return "document-print";
    case TBarIcon::Copy: return "edit-copy";
    case TBarIcon::Exit: return "application-exit";
    case TBarIcon::Help: return "help-contents";
    case TBarIcon::About: return "help-about";
    case TBarIcon::VertMirror: return "object-flip-vertical";
    case TBarIcon::HorzMirror: return "object-flip-horizontal";
    case TBarIcon::ZoomIn: return "zoom-in";
    case TBarIcon::ZoomOut: return "zoom-out";
    case TBarIcon::ZoomFit: return "zoom-fit-best";
    case TBarIcon::ZoomOriginal: return "zoom-original";
    default: return nullptr;
  }
}

// Every drawing is laid out on a 16-unit grid, lines 1 unit wide on the
// half units so that they fall on whole pixels at 16 pixels.
void Polyline(QPainter& p, std::initializer_list<QPointF> points, bool closed = false) {
  // The list must hold at least one point: the first is dereferenced without a check.
  QPainterPath path;
  auto it = points.begin();
  path.moveTo(*it);
  for (++it; it != points.end(); ++it) path.lineTo(*it);
  if (closed) path.closeSubpath();
  p.drawPath(path);
}

// A page outline with a folded top-right corner, the fold drawn as a separate open line.
void Page(QPainter& p) {
  Polyline(p, {{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}}, true);
  Polyline(p, {{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}});
}

void Tray(QPainter& p) { Polyline(p, {{2.5, 10.5}, {2.5, 13.5}, {13.5, 13.5}, {13.5, 10.5}}); }

void Magnifier(QPainter& p) {
  // The lens is drawn with the 1-unit pen. save and restore limit the 2-unit pen to the handle, so
  // the plus and minus signs drawn afterwards are thin again.
  p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
  QPen thick = p.pen();
  thick.setWidthF(2.0);
  p.save();
  p.setPen(thick);
  p.drawLine(QPointF(10.0, 10.0), QPointF(14.0, 14.0));
  p.restore();
}

// A glyph-like sign: the character 文 drawn as strokes.
void Sign(QPainter& p, const QPointF& at, double scale) {
  // The sign is laid out in a 10-unit box whose top-left corner is at, scaled by scale.
  p.save();
  p.translate(at);
  p.scale(scale, scale);
  p.drawLine(QPointF(5.0, 1.0), QPointF(5.0, 2.5));
  p.drawLine(QPointF(1.0, 3.0), QPointF(9.0, 3.0));
  Polyline(p, {{2.5, 3.0}, {5.0, 6.5}, {8.5, 9.0}});
  Polyline(p, {{7.5, 3.0}, {5.0, 6.5}, {1.5, 9.0}});
  p.restore();
}

void Draw(QPainter& p, TBarIcon which, const QColor& ink) {
  // Round caps and joins suit the short strokes. NoBrush keeps closed shapes hollow unless a case
  // sets its own brush.
  QPen pen(ink, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  QColor faint = ink;
  faint.setAlphaF(0.35);
  switch (which) {
    case TBarIcon::New:
      Page(p);
      break;
    case TBarIcon::Open:
      Polyline(p, {{1.5, 13.5}, {1.5, 2.5}, {6.0, 2.5}, {7.5, 4.5}, {13.5, 4.5}, {13.5, 6.5}});
      Polyline(p, {{1.5, 13.5}, {4.0, 7.5}, {15.0, 7.5}, {12.5, 13.5}}, true);
      break;
    case TBarIcon::Save:
      Tray(p);
      p.drawLine(QPointF(8.0, 1.5), QPointF(8.0, 10.0));
      Polyline(p, {{4.5, 6.5}, {8.0, 10.0}, {11.5, 6.5}});
      break;
    case TBarIcon::ExportPicture:
      p.drawRect(QRectF(1.5, 1.5, 10.0, 9.0));
      Polyline(p, {{1.5, 9.5}, {5.0, 6.0}, {7.5, 8.5}, {9.0, 7.0}, {11.5, 9.5}});
      p.drawEllipse(QPointF(8.5, 4.5), 1.0, 1.0);
      p.drawLine(QPointF(8.5, 14.5), QPointF(14.5, 14.5));
      Polyline(p, {{14.5, 10.5}, {14.5, 14.5}});
      Polyline(p, {{9.5, 9.5}, {14.0, 14.0}});
      break;
    case TBarIcon::Print:
      Polyline(p, {{4.5, 5.5}, {4.5, 1.5}, {11.5, 1.5}, {11.5, 5.5}});
      p.drawRoundedRect(QRectF(1.5, 5.5, 13.0, 6.0), 1.0, 1.0);
      p.drawRect(QRectF(4.5, 9.5, 7.0, 5.0));
      break;
    case TBarIcon::Copy:
      p.drawRect(QRectF(1.5, 1.5, 8.0, 9.0));
      // The window colour covers the back sheet where the front one overlaps. The area 5..14 by
      // 5..15 is exactly the front rectangle plus half its pen width.
      p.fillRect(QRectF(5.0, 5.0, 9.0, 10.0), QApplication::palette().color(QPalette::Window));
      p.drawRect(QRectF(5.5, 5.5, 8.0, 9.0));
      break;
    case TBarIcon::Exit:
      Polyline(p, {{9.5, 4.5}, {9.5, 1.5}, {2.5, 1.5}, {2.5, 14.5}, {9.5, 14.5}, {9.5, 11.5}});
      p.drawLine(QPointF(6.5, 8.0), QPointF(14.5, 8.0));
      Polyline(p, {{11.5, 5.0}, {14.5, 8.0}, {11.5, 11.0}});
      break;
    case TBarIcon::Help:
      p.drawEllipse(QPointF(8.0, 8.0), 6.5, 6.5);
      Polyline(p, {{5.8, 6.2}, {6.2, 4.8}, {8.0, 4.2}, {9.8, 4.8}, {10.2, 6.2}, {8.0, 8.2}, {8.0, 9.6}});
      p.drawPoint(QPointF(8.0, 11.8));
      break;
    case TBarIcon::About:
      p.drawEllipse(QPointF(8.0, 8.0), 6.5, 6.5);
      p.drawLine(QPointF(8.0, 7.0), QPointF(8.0, 11.5));
      p.drawPoint(QPointF(8.0, 4.8));
      break;
    case TBarIcon::Outline: {
      // A hollow letter: the stroke's edge only.
      QPainterPath letter;
      letter.moveTo(2.0, 14.0);
      letter.lineTo(6.5, 2.0);
      letter.lineTo(9.5, 2.0);
      letter.lineTo(14.0, 14.0);
      letter.lineTo(11.3, 14.0);
      letter.lineTo(10.3, 11.0);
      letter.lineTo(5.7, 11.0);
      letter.lineTo(4.7, 14.0);
      letter.closeSubpath();
      letter.moveTo(6.4, 8.8);
      letter.lineTo(9.6, 8.8);
      letter.lineTo(8.0, 4.4);
      letter.closeSubpath();
      p.drawPath(letter);
      break;
    }
    case TBarIcon::VertMirror:
      // The axis is dashed, then the solid pen returns. The upper triangle stays hollow; the brush
      // is set only before the lower one, so only that one is filled.
      p.setPen(QPen(ink, 1.0, Qt::DashLine));
      p.drawLine(QPointF(0.5, 8.0), QPointF(15.5, 8.0));
      p.setPen(pen);
      Polyline(p, {{3.5, 6.0}, {8.0, 1.5}, {12.5, 6.0}}, true);
      p.setBrush(ink);
      Polyline(p, {{3.5, 10.0}, {8.0, 14.5}, {12.5, 10.0}}, true);
      break;
    case TBarIcon::HorzMirror:
      p.setPen(QPen(ink, 1.0, Qt::DashLine));
      p.drawLine(QPointF(8.0, 0.5), QPointF(8.0, 15.5));
      p.setPen(pen);
      Polyline(p, {{6.0, 3.5}, {1.5, 8.0}, {6.0, 12.5}}, true);
      p.setBrush(ink);
      Polyline(p, {{10.0, 3.5}, {14.5, 8.0}, {10.0, 12.5}}, true);
      break;
    case TBarIcon::Shadow:
    case TBarIcon::PageShadow:
      // The faint, wider sign at (5, 5) goes first, so the solid sign at (2, 2) is drawn over it.
      p.setPen(QPen(faint, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      Sign(p, QPointF(5.0, 5.0), 1.0);
      p.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      Sign(p, QPointF(2.0, 2.0), 1.0);
      break;
    case TBarIcon::ZoomIn:
      Magnifier(p);
      p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
      p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
      break;
    case TBarIcon::ZoomOut:
      Magnifier(p);
      p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
      break;
    case TBarIcon::ZoomFit:
      Polyline(p, {{1.5, 5.5}, {1.5, 1.5}, {5.5, 1.5}});
      Polyline(p, {{10.5, 1.5}, {14.5, 1.5}, {14.5, 5.5}});
      Polyline(p, {{14.5, 10.5}, {14.5, 14.5}, {10.5, 14.5}});
      Polyline(p, {{5.5, 14.5}, {1.5, 14.5}, {1.5, 10.5}});
      p.drawRect(QRectF(4.5, 4.5, 7.0, 7.0));
      break;
    case TBarIcon::ZoomOriginal:
      p.drawRect(QRectF(1.5, 2.5, 13.0, 11.0));
      p.drawLine(QPointF(5.0, 5.5), QPointF(5.0, 10.5));
      p.drawPoint(QPointF(8.0, 6.5));
      p.drawPoint(QPointF(8.0, 9.5));
      p.drawLine(QPointF(11.0, 5.5), QPointF(11.0, 10.5));
      break;
    case TBarIcon::PageGeneral:
      // Three sliders.
      for (double y : {3.5, 8.0, 12.5}) p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
      // The knobs are filled with the window colour, so the slider line does not show through
      // them.
      p.setBrush(QApplication::palette().color(QPalette::Window));
      p.drawEllipse(QPointF(10.5, 3.5), 1.8, 1.8);
      p.drawEllipse(QPointF(4.5, 8.0), 1.8, 1.8);
      p.drawEllipse(QPointF(8.5, 12.5), 1.8, 1.8);
      break;
    case TBarIcon::PageStyles:
      // Type samples: a large and a small letter A.
      Polyline(p, {{1.0, 14.5}, {5.5, 2.0}, {10.0, 14.5}});
      p.drawLine(QPointF(2.8, 10.0), QPointF(8.2, 10.0));
      Polyline(p, {{10.0, 14.5}, {12.5, 8.0}, {15.0, 14.5}});
      break;
    case TBarIcon::PageTexture:
      p.drawRect(QRectF(1.5, 1.5, 13.0, 13.0));
      p.setBrush(faint);
      p.setPen(Qt::NoPen);
      // Cells where x + y is even make a checkerboard: 5 of the 9 cells, each 4 units square,
      // spanning 2..14.
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
          if ((x + y) % 2 == 0) p.drawRect(QRectF(2.0 + x * 4.0, 2.0 + y * 4.0, 4.0, 4.0));
      break;
    case TBarIcon::PageGradual: {
      // The ramp runs left to right from fully transparent ink to solid ink across the rectangle's
      // width.
      QLinearGradient ramp(1.5, 0.0, 14.5, 0.0);
      QColor clear = ink;
      clear.setAlphaF(0.0);
      ramp.setColorAt(0.0, clear);
      ramp.setColorAt(1.0, ink);
      p.setBrush(ramp);
      p.drawRect(QRectF(1.5, 3.5, 13.0, 9.0));
      break;
    }
    case TBarIcon::PageOther:
      // Sparkles: the remaining effects.
      Polyline(p, {{6.0, 1.5}, {7.2, 5.3}, {11.0, 6.5}, {7.2, 7.7}, {6.0, 11.5}, {4.8, 7.7}, {1.0, 6.5}, {4.8, 5.3}},
               true);
      p.drawLine(QPointF(12.0, 10.0), QPointF(12.0, 15.0));
      p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 12.5));
      break;
  }
}

// Paints a drawing in the colour the palette gives the icon's mode at the
// time it is painted.
class TDrawnIconEngine : public QIconEngine {
 public:
  explicit TDrawnIconEngine(TBarIcon which) : which_(which) {}

  // Normal and Active use the active WindowText; Disabled and Selected override it. The State
  // argument is ignored. A 24-pixel rectangle scales each unit to 1.5 pixels; at 16 pixels the
  // half-unit lines fall on pixel centres.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const QPalette palette = QApplication::palette();
    QColor ink = palette.color(QPalette::Active, QPalette::WindowText);
    if (mode == QIcon::Disabled) ink = palette.color(QPalette::Disabled, QPalette::WindowText);
    if (mode == QIcon::Selected) ink = palette.color(QPalette::Active, QPalette::HighlightedText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / 16.0, rect.height() / 16.0);
    Draw(*painter, which_, ink);
    painter->restore();
  }

  // The transparent fill keeps everything outside the strokes see-through. Each call paints again,
  // so pixmaps follow palette changes.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  // Any requested size is given in full, because the drawing scales to fit.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new TDrawnIconEngine(which_); }
  QString key() const override { return QStringLiteral("TDrawnIconEngine"); }

 private:
  TBarIcon which_;
};

}  // namespace

// The QIcon takes the engine it is given.
QIcon DrawnBarIcon(TBarIcon which) { return QIcon(new TDrawnIconEngine(which)); }

QIcon BarIcon(TBarIcon which) {
  const char* name = ThemeName(which);
  // hasThemeIcon is checked first, so a theme without the name never yields an empty icon.
  if (name && QIcon::hasThemeIcon(QLatin1String(name))) return QIcon::fromTheme(QLatin1String(name));
  return DrawnBarIcon(which);
}
