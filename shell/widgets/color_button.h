#pragma once
// A colour item of the tool bars: a button showing the current colour as a
// swatch, named by its caption (text and tip), with a drop-down of common
// colours and a custom colour choice.

#include <QToolButton>

class TColorButton : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(int color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit TColorButton(const QString& caption, QWidget* parent = nullptr);

  int color() const { return color_; }
  // Programmatic changes notify too, as a pick from the list does.
  void setColor(int color);

  // Asks the user for any colour; a cancelled dialog changes nothing.
  void chooseCustomColor();

 signals:
  void colorChanged(int color);

 private:
  void updateIcon();
  int color_ = 0;
};
