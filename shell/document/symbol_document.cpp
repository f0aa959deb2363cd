#include "symbol_document.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <QUndoStack>
#include <exception>

#include "document_steps.h"
#include "platform/scoped_flag.h"

Q_LOGGING_CATEGORY(lcDocumentSteps, "velmora.document.steps", QtWarningMsg)

TSymbolDocument::TSymbolDocument(TSymbolView& view, TRecoveryCopy recovery, QObject* parent)
    : QObject(parent), view_(view), recovery_(std::move(recovery)) {
  stack_ = new QUndoStack(this);
  stack_->setUndoLimit(kUndoLimit);
  connect(stack_, &QUndoStack::cleanChanged, this, &TSymbolDocument::OnCleanChanged);
  settle_timer_ = new QTimer(this);
  settle_timer_->setSingleShot(true);
  settle_timer_->setInterval(0);
  connect(settle_timer_, &QTimer::timeout, this, &TSymbolDocument::Settle);
  recovery_timer_ = new QTimer(this);
  recovery_timer_->setInterval(kRecoveryIntervalMs);
  connect(recovery_timer_, &QTimer::timeout, this, [this] {
    QString error;
    if (!WriteRecoveryNow(&error)) emit recoveryFailed(error);
  });
}

TSymbolDocument::~TSymbolDocument() = default;

QString TSymbolDocument::DisplayName() const {
  return file_.isEmpty() ? tr("Untitled") : QFileInfo(file_).fileName();
}

bool TSymbolDocument::IsModified() const { return !stack_->isClean(); }

void TSymbolDocument::Start() {
  stack_->clear();
  stack_->setClean();
  last_ = view_.CaptureState();
  file_.clear();
  file_stamp_ = {};
  run_open_ = false;
  started_ = true;
  emit documentChanged();
}

// ------------------------------------------------------------------ changes

void TSymbolDocument::Settle() {
  settle_timer_->stop();
  if (!started_ || applying_) return;
  TSymbolState now = view_.CaptureState();
  if (now == last_) return;
  const void* source = view_.RunSource();
  TSymbolState before = std::move(last_);
  last_ = now;
  auto* step = new TChangeStep(*this, std::move(before), std::move(now), source);
  qCDebug(lcDocumentSteps) << "step" << step->text();
  // The step merges into the one before when that one's run is still open
  // (same setting and source are checked by the step).
  run_open_ = run_open_ && source && source == run_source_;
  stack_->push(step);
  run_open_ = source != nullptr;
  run_source_ = source;
}

void TSymbolDocument::Undo() {
  Settle();
  if (!stack_->canUndo()) return;
  const auto* step = dynamic_cast<const TReplaceStep*>(stack_->command(stack_->index() - 1));
  stack_->undo();
  if (step && step->BeforeWasSaved()) stack_->setClean();
}

void TSymbolDocument::Redo() {
  Settle();
  if (!stack_->canRedo()) return;
  const auto* step = dynamic_cast<const TReplaceStep*>(stack_->command(stack_->index()));
  stack_->redo();
  if (step && step->AfterIsSaved()) stack_->setClean();
}

void TSymbolDocument::ScheduleSettle() {
  if (started_ && !applying_) settle_timer_->start();
}

bool TSymbolDocument::Replace(const QString& name, const QString& file, const std::function<bool()>& body) {
  return ReplaceBy(name, file, true, body);
}

bool TSymbolDocument::Restore(const QString& file, const std::function<bool()>& body) {
  return ReplaceBy(tr("Restore"), file, false, body);
}

bool TSymbolDocument::ReplaceBy(const QString& name, const QString& file, bool saved,
                                const std::function<bool()>& body) {
  // A change still pending is a step of its own, before this one.
  Settle();
  TReplaceStep::TSide before{last_, file_, file_stamp_, !IsModified()};
  bool replaced = false;
  applying_ = true;
  try {
    replaced = body();
  } catch (...) {
    // Whatever body left changed is a change like any other.
    applying_ = false;
    Settle();
    throw;
  }
  applying_ = false;
  if (!replaced) {
    Settle();
    return false;
  }
  last_ = view_.CaptureState();
  // A restored symbol differs from its file: no stamp (saving over the file
  // is what the user is about to do) and modified, the start staying the
  // clean point.
  TReplaceStep::TSide after{last_, file, saved ? StampOf(file) : TFileStamp{}, saved};
  file_ = after.file;
  file_stamp_ = after.stamp;
  run_open_ = false;
  stack_->push(new TReplaceStep(*this, name, std::move(before), std::move(after)));
  if (saved) stack_->setClean();
  emit documentChanged();
  return true;
}

void TSymbolDocument::MarkSaved(const QString& file) {
  Settle();
  file_ = file;
  file_stamp_ = StampOf(file);
  // The document since the last New or Open now belongs to this file: the
  // steps that enter it (the last replacement below the current point, the
  // first above it) take the file along.
  for (int i = stack_->index() - 1; i >= 0; --i)
    if (auto* step = dynamic_cast<TReplaceStep*>(const_cast<QUndoCommand*>(stack_->command(i)))) {
      step->SetAfterFile(file_, file_stamp_);
      break;
    }
  for (int i = stack_->index(); i < stack_->count(); ++i)
    if (auto* step = dynamic_cast<TReplaceStep*>(const_cast<QUndoCommand*>(stack_->command(i)))) {
      step->SetBeforeFile(file_, file_stamp_);
      break;
    }
  run_open_ = false;
  const bool was_clean = stack_->isClean();
  stack_->setClean();
  // A document saved while clean (Save As of an unchanged symbol) changes
  // its file only.
  if (was_clean) emit documentChanged();
}

bool TSymbolDocument::FileChangedOnDisk() const { return !file_.isEmpty() && StampOf(file_) != file_stamp_; }

TFileStamp TSymbolDocument::StampOf(const QString& file) {
  if (file.isEmpty()) return {};
  const QFileInfo info(file);
  if (!info.exists()) return {};
  return {info.lastModified(), info.size()};
}

// ------------------------------------------------------------ undo steps

void TSymbolDocument::ApplyFromStep(const TSymbolState& state) {
  settle_timer_->stop();
  run_open_ = false;
  {
    TScopedFlag applying(applying_);
    view_.ApplyState(state);
  }
  // What the view shows now (a value it had to bring into range included).
  last_ = view_.CaptureState();
}

void TSymbolDocument::SetFileFromStep(const QString& file, const TFileStamp& stamp) {
  file_ = file;
  file_stamp_ = stamp;
  emit documentChanged();
}

// ------------------------------------------------------------ recovery copy

void TSymbolDocument::SetRecoveryInterval(int ms) {
  recovery_timer_->setInterval(ms);
  if (recovery_timer_->isActive()) recovery_timer_->start();
}

bool TSymbolDocument::WriteRecoveryNow(QString* error) {
  if (!IsModified()) {
    recovery_.Remove();
    return true;
  }
  try {
    recovery_.Write([this](const QString& path) { view_.WriteSymbolFile(path); }, file_);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
  }
  return false;
}

void TSymbolDocument::EndSession(bool keep_if_modified) {
  recovery_timer_->stop();
  settle_timer_->stop();
  if (keep_if_modified && IsModified()) {
    Settle();
    WriteRecoveryNow();
    return;
  }
  recovery_.Remove();
}

void TSymbolDocument::OnCleanChanged(bool clean) {
  if (clean) {
    recovery_timer_->stop();
    recovery_.Remove();
  } else if (!recovery_timer_->isActive()) {
    recovery_timer_->start();
  }
  emit documentChanged();
}
