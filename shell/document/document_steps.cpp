/*
 * Implements the two undo commands over TSymbolDocument. Each is pushed after its change is
 * already shown, so done_ makes the first redo do nothing. Later undo and redo calls hand the
 * stored states back through ApplyFromStep and, for replacements, SetFileFromStep.
 */
#include "document_steps.h"

#include <utility>

namespace {

// Steps that may merge share this id.
constexpr int kSingleSettingStep = 1;

}  // namespace

TChangeStep::TChangeStep(TSymbolDocument& document, TSymbolState before, TSymbolState after, const void* source)
    : document_(document), before_(std::move(before)), after_(std::move(after)), source_(source) {
  keys_ = ChangedKeys(before_, after_);
  setText(StepName(keys_));
}

// Only steps that change exactly one key and have a non-null source share an id, so QUndoStack
// offers only those for merging; -1 turns merging off.
int TChangeStep::id() const { return keys_.size() == 1 && source_ ? kSingleSettingStep : -1; }

bool TChangeStep::mergeWith(const QUndoCommand* other) {
  const auto* next = dynamic_cast<const TChangeStep*>(other);
  if (!next || !document_.RunOpen() || next->source_ != source_ || next->keys_ != keys_) return false;
  // Merging keeps this step's before_ and takes the newer after_: a drag from 3 to 5 followed by
  // one from 5 to 7 becomes a single step from 3 to 7.
  after_ = next->after_;
  // Back where the run started: the step is no step at all.
  if (after_ == before_) setObsolete(true);
  return true;
}

void TChangeStep::undo() { document_.ApplyFromStep(before_); }

void TChangeStep::redo() {
  if (std::exchange(done_, false)) return;
  document_.ApplyFromStep(after_);
}

TReplaceStep::TReplaceStep(TSymbolDocument& document, const QString& name, TSide before, TSide after)
    : document_(document), before_(std::move(before)), after_(std::move(after)) {
  setText(name);
}

void TReplaceStep::undo() {
  document_.ApplyFromStep(before_.state);
  document_.SetFileFromStep(before_.file, before_.stamp);
}

void TReplaceStep::redo() {
  if (std::exchange(done_, false)) return;
  document_.ApplyFromStep(after_.state);
  document_.SetFileFromStep(after_.file, after_.stamp);
}

void TReplaceStep::SetBeforeFile(const QString& file, const TFileStamp& stamp) {
  before_.file = file;
  before_.stamp = stamp;
  before_.saved = true;
}

void TReplaceStep::SetAfterFile(const QString& file, const TFileStamp& stamp) {
  after_.file = file;
  after_.stamp = stamp;
  after_.saved = true;
}
