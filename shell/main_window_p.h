#pragma once
// Small helpers the main window's construction files share.

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <algorithm>

// The object with its objectName set (the name the scripts reach it by).
template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

// A named command of the window; its tool tip is the caption without the
// mnemonic's ampersand.
inline QAction* MakeAction(QObject* parent, const char* name, const QString& caption) {
  auto* action = Named(new QAction(caption, parent), name);
  action->setToolTip(QString(caption).remove(QLatin1Char('&')));
  return action;
}

// Every key the desktop binds to a standard command; fallback where the
// platform binds none (a session without a desktop's key scheme).
inline void SetStandardKeys(QAction* action, QKeySequence::StandardKey key, const QKeySequence& fallback = {}) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (keys.isEmpty() && !fallback.isEmpty()) keys << fallback;
  action->setShortcuts(keys);
}

// text with its mnemonic on the first character key (the same case first,
// then either case); text as it is when it has no such character.
inline QString WithMnemonic(const QString& text, QChar key) {
  qsizetype at = text.indexOf(key);
  if (at < 0) at = text.indexOf(key, 0, Qt::CaseInsensitive);
  if (at < 0) return text;
  return text.left(at) + QLatin1Char('&') + text.mid(at);
}

// A named label; its buddy (if any) takes the focus on its mnemonic.
inline QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy = nullptr) {
  auto* label = Named(new QLabel(text, parent), name);
  if (buddy) label->setBuddy(buddy);
  return label;
}

// At most max_chars may be typed (0: no limit), but never fewer than the
// range needs (a negative limit such as -20 must stay reachable by typing).
inline void LimitTyping(QSpinBox* spin, int max_chars) {
  if (max_chars <= 0) return;
  const int range_chars = static_cast<int>(
      std::max(QString::number(spin->minimum()).size(), QString::number(spin->maximum()).size()));
  if (auto* edit = spin->findChild<QLineEdit*>()) edit->setMaxLength(std::max(max_chars, range_chars));
}
