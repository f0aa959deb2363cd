#pragma once
// A colour swatch of the settings panel: a filled rectangle showing a colour
// value; a mouse press is reported so that the window can offer a colour dialog.

#include <QWidget>

class ColorSwatch : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit ColorSwatch(QWidget* parent = nullptr);

  int color() const { return color_; }
  void setColor(int color);

  QSize sizeHint() const override { return QSize(65, 22); }

 signals:
  void colorChanged(int color);
  void mousePressed(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int color_ = 0;
};
