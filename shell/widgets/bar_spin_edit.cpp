/*
 * A spin box for tool bars that accepts any typed whole number, even one outside its range, and
 * announces commits by typedCommit. Enter and loss of focus commit. Keyboard tracking is off, so
 * typing alone does not change the value. Listeners can read TypedNumber, or call RevertTyped to
 * show the current value again.
 */
#include "bar_spin_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

TBarSpinEdit::TBarSpinEdit(QWidget* parent) : QSpinBox(parent) { setKeyboardTracking(false); }

void TBarSpinEdit::RevertTyped() {
  const QString shown = prefix() + textFromValue(value()) + suffix();
  if (lineEdit()->text() != shown) lineEdit()->setText(shown);
}

std::optional<int> TBarSpinEdit::TypedNumber() const {
  bool ok = false;
  const int number = cleanText().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return number;
}

// For example, with range 1..100, typing 250 is Invalid to QSpinBox; here it is Intermediate.
QValidator::State TBarSpinEdit::validate(QString& input, int& pos) const {
  const QValidator::State state = QSpinBox::validate(input, pos);
  if (state != QValidator::Invalid) return state;
  // A whole number the range does not hold may still be typed; it becomes
  // a value only through the window's limiting on commit.
  QString text = input;
  if (!prefix().isEmpty() && text.startsWith(prefix())) text.remove(0, prefix().size());
  if (!suffix().isEmpty() && text.endsWith(suffix())) text.chop(suffix().size());
  text = text.trimmed();
  bool ok = false;
  text.toInt(&ok);
  return ok ? QValidator::Intermediate : QValidator::Invalid;
}

void TBarSpinEdit::keyPressEvent(QKeyEvent* event) {
  // The signal comes before QSpinBox handles the key, so listeners still see the text as typed.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) emit typedCommit();
  QSpinBox::keyPressEvent(event);
}

void TBarSpinEdit::focusOutEvent(QFocusEvent* event) {
  emit typedCommit();
  QSpinBox::focusOutEvent(event);
}
