#pragma once
// A style's caption as the scripts give it, "Name – what it looks like and
// what it is good for": its short name and its description.

#include <QString>

struct TStyleCaption {
  QString name;         // empty when the caption has no " – " separator
  QString description;  // the whole caption then
};

inline TStyleCaption SplitStyleCaption(const QString& caption) {
  static const QString separator = QStringLiteral(" \u2013 ");
  const qsizetype at = caption.indexOf(separator);
  if (at <= 0) return {QString(), caption};
  return {caption.left(at).trimmed(), caption.mid(at + separator.size()).trimmed()};
}

// The name a list shows for a style: its short name, else the caption.
inline QString StyleShortName(const QString& caption) {
  const TStyleCaption parts = SplitStyleCaption(caption);
  return parts.name.isEmpty() ? parts.description : parts.name;
}
