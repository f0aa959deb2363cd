#pragma once
// The program's private folder for the temporary files of one run (style
// previews, print pictures): "velmora-run-<pid>-XXXXXX" in the system's
// temporary folder, mode 0700, removed with everything in it when the run
// ends. Folders that a crashed run left behind are removed at the next start.

#include <QString>
#include <memory>

class QTemporaryDir;

// True while the process with this id runs. Another user's process counts
// as running (its files are not ours to judge); a killed process that its
// parent has not reaped yet (a zombie) has ended.
bool ProcessRuns(qint64 pid);

class TRunFolder {
 public:
  // Removes the folders of runs that are no longer running (only this
  // user's), then makes this run's folder under parent (empty: the system's
  // temporary folder). Path() is empty when the folder could not be made.
  explicit TRunFolder(const QString& parent = QString());
  ~TRunFolder();
  TRunFolder(const TRunFolder&) = delete;
  TRunFolder& operator=(const TRunFolder&) = delete;

  const QString& Path() const { return path_; }

  // The folders of ended runs under parent, removed; returns how many.
  static int RemoveLeftOvers(const QString& parent);

 private:
  std::unique_ptr<QTemporaryDir> folder_;
  QString path_;
};
