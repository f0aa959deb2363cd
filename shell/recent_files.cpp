/*
 * Keeps the recent files in QSettings. Every change reads the list through Files(), which drops
 * empty and repeated entries, edits it, and writes it back through Store, which cuts it to
 * kMaxFiles.
 */
#include "recent_files.h"

#include <QSettings>

namespace {

const QString kKey = QStringLiteral("RecentFiles");

}  // namespace

QStringList TRecentFiles::Files() const {
  QStringList files;
  // A damaged entry (not a list of texts) is an empty list.
  for (const QString& file : settings_.value(kKey).toStringList())
    if (!file.isEmpty() && !files.contains(file) && files.size() < kMaxFiles) files << file;
  return files;
}

void TRecentFiles::Add(const QString& path) {
  QStringList files = Files();
  // Removing the path first means that adding it again moves it to the front instead of listing it
  // twice.
  files.removeAll(path);
  files.prepend(path);
  Store(files);
}

void TRecentFiles::Remove(const QString& path) {
  QStringList files = Files();
  files.removeAll(path);
  Store(files);
}

void TRecentFiles::Store(QStringList files) {
  while (files.size() > kMaxFiles) files.removeLast();
  settings_.setValue(kKey, files);
}
