#pragma once
// A number item of the tool bars. Unlike a plain spin box it lets the user
// type a number beyond its range (within its character limit) and reports
// the typed text when the user commits it (Enter or leaving the field); the
// window then limits it to the range and makes it the value. A typed value
// nobody commits is dropped when the field is left.

#include <QSpinBox>
#include <optional>

class TBarSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  // Typing commits on Enter or when the field is left, not per keystroke
  // (the arrows still step the value at once).
  explicit TBarSpinEdit(QWidget* parent = nullptr);

  // The whole number currently typed in the field; nothing when the field
  // holds no number ("", "-").
  std::optional<int> TypedNumber() const;
  // Drops what was typed: the field shows the value again.
  void RevertTyped();

 signals:
  // Enter was pressed or the field lost the focus, before the spin box
  // itself interprets the text.
  void typedCommit();

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
