#pragma once
// The recently opened and saved symbol files, the newest first, kept in the
// user's settings (key "RecentFiles").

#include <QStringList>

class QSettings;

class TRecentFiles {
 public:
  static constexpr int kMaxFiles = 8;

  explicit TRecentFiles(QSettings& settings) : settings_(settings) {}

  // The files, newest first; at most kMaxFiles, no file twice.
  QStringList Files() const;
  // path becomes the newest; the oldest beyond kMaxFiles drops out.
  void Add(const QString& path);
  void Remove(const QString& path);

 private:
  void Store(QStringList files);
  QSettings& settings_;
};
