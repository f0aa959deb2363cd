#pragma once
// The recovery copy of an unsaved symbol: a symbol file in the user's state
// folder, one per run ("recovery-<pid>.sym"), with a note beside it naming
// the file the symbol belongs to ("recovery-<pid>.source"; empty for an
// untitled symbol). A copy whose run is no longer running was left by a
// crash or a kill and is offered at the next start.

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class TRecoveryCopy {
 public:
  // $XDG_STATE_HOME/Velmora, or ~/.local/state/Velmora.
  static QString DefaultFolder();

  // The copies of this run live in folder (made with mode 0700 when the
  // first copy is written).
  explicit TRecoveryCopy(QString folder = DefaultFolder());

  const QString& Folder() const { return folder_; }
  // This run's copy.
  QString Path() const;
  bool Exists() const;

  // Writes this run's copy: writer must write a whole symbol file to the
  // path it is given (atomically, as the symbol files are written), then
  // the note naming document_file is replaced. An error that leaves writer,
  // or a note that cannot be written, raises; the older copy then stays.
  void Write(const std::function<void(const QString& path)>& writer, const QString& document_file) const;
  // Removes this run's copy and its note.
  void Remove() const;

  struct TLeftOver {
    QString copy;          // the symbol file
    QString documentFile;  // the file it is a copy of; empty: untitled
    QDateTime written;
  };
  // Copies of runs that are no longer running, the newest first.
  std::vector<TLeftOver> LeftOvers() const;
  // Removes a left-over copy and its note.
  static void Discard(const TLeftOver& copy);

 private:
  QString folder_;
};
