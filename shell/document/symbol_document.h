#pragma once
// The user's document: the symbol's settings, the file they belong to (or
// none: "Untitled"), whether they changed since they were opened or saved,
// their undo history and their recovery copy. The main window shows the
// document and sends it commands; the settings themselves live in the view
// (the window's label) and reach the document as plain states.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "recovery_copy.h"
#include "symbol_state.h"

class QTimer;
class QUndoStack;

// A file as it was when the document last opened or saved it.
struct TFileStamp {
  QDateTime modified;
  qint64 size = -1;
  bool operator==(const TFileStamp&) const = default;
};

// The side that holds and shows the settings.
class TSymbolView {
 public:
  virtual ~TSymbolView() = default;
  // The settings as they are now.
  virtual TSymbolState CaptureState() = 0;
  // Sets every setting to state, renders once and shows the values in the
  // controls.
  virtual void ApplyState(const TSymbolState& state) = 0;
  // Writes the symbol as a symbol file to path (the recovery copy).
  virtual void WriteSymbolFile(const QString& path) = 0;
  // What the user is changing a value with right now (a spin edit being
  // typed in or dragged), or null: steps from one source merge.
  virtual const void* RunSource() const { return nullptr; }
};

class TSymbolDocument : public QObject {
  Q_OBJECT

 public:
  static constexpr int kUndoLimit = 200;
  static constexpr int kRecoveryIntervalMs = 30000;

  TSymbolDocument(TSymbolView& view, TRecoveryCopy recovery, QObject* parent = nullptr);
  ~TSymbolDocument() override;

  // ---- File and state ------------------------------------------------------
  // The current file; empty for an untitled symbol.
  const QString& FilePath() const { return file_; }
  // The file's name ("love.sym"), or "Untitled".
  QString DisplayName() const;
  // Changed since New, Open or Save (undoing back to that point clears it).
  bool IsModified() const;
  QUndoStack* UndoStack() const { return stack_; }

  // Takes the view's settings as the document's start: untitled, no
  // history, not modified. Until then changes are not watched.
  void Start();
  bool Started() const { return started_; }

  // ---- History -------------------------------------------------------------
  // A change still waiting to be compared becomes a step first. Undoing a
  // New or Open returns to the symbol before it, unmodified when it was
  // saved then; redoing one is unmodified as the command left it.
  void Undo();
  void Redo();

  // ---- Changes -------------------------------------------------------------
  // Compares the view's settings with the last known ones; a difference
  // becomes an undo step named after what changed. A step that changes the
  // same single setting as the step before, from the same source while
  // its run is open, merges into it.
  void Settle();
  // Settle once the current event is handled (a change reported from deep
  // inside a cycle).
  void ScheduleSettle();
  // The next change starts a step of its own (the user moved on).
  void CloseRun() { run_open_ = false; }

  // New and Open: body replaces the settings (true when it did; false
  // leaves everything as it was, body having restored it or changed
  // nothing). One undo step named name takes the document from the old
  // settings and file to the new ones; afterwards the document is file and
  // not modified.
  bool Replace(const QString& name, const QString& file, const std::function<bool()>& body);
  // The settings were saved to file: it is the current file, not modified.
  void MarkSaved(const QString& file);
  // The current file was changed on disk by someone else since it was
  // opened or saved.
  bool FileChangedOnDisk() const;

  // ---- Recovery copy -------------------------------------------------------
  // While modified, the copy is written every interval (and the first time
  // one interval after the first change).
  void SetRecoveryInterval(int ms);
  const TRecoveryCopy& Recovery() const { return recovery_; }
  // Writes the copy now when modified; false (the reason in error) when the
  // writing failed. Not modified: removes any copy.
  bool WriteRecoveryNow(QString* error = nullptr);
  // At a normal end: the copy goes. At an end by a signal: it stays when
  // the symbol is modified (written once more), else it goes.
  void EndSession(bool keep_if_modified);
  // A left-over copy becomes the document: body applies it; the document is
  // then file (the copy's own file, or untitled) and modified.
  bool Restore(const QString& file, const std::function<bool()>& body);

  // ---- Used by the undo steps ----------------------------------------------
  void ApplyFromStep(const TSymbolState& state);
  void SetFileFromStep(const QString& file, const TFileStamp& stamp);
  const TFileStamp& FileStamp() const { return file_stamp_; }
  bool RunOpen() const { return run_open_; }

 signals:
  // The file or the modified state changed (the caption follows).
  void documentChanged();
  // The recovery copy could not be written.
  void recoveryFailed(const QString& error);

 private:
  // Replace and Restore: body replaces the settings as one step named name
  // that makes file the current file; saved: the new settings are file's
  // (not modified), else they differ from it (modified).
  bool ReplaceBy(const QString& name, const QString& file, bool saved, const std::function<bool()>& body);
  void OnCleanChanged(bool clean);
  static TFileStamp StampOf(const QString& file);

  TSymbolView& view_;
  TRecoveryCopy recovery_;
  QUndoStack* stack_ = nullptr;
  QTimer* settle_timer_ = nullptr;
  QTimer* recovery_timer_ = nullptr;
  TSymbolState last_;
  QString file_;
  TFileStamp file_stamp_;
  bool started_ = false;
  // Set while the document itself changes the view (undo, redo, Replace).
  bool applying_ = false;
  bool run_open_ = false;
  const void* run_source_ = nullptr;
};
