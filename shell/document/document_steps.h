#pragma once
// The undo steps of a symbol document: one for each user action.

#include <QUndoCommand>
#include <string>
#include <vector>

#include "symbol_document.h"

// A change of settings by a control, the symbol text or the texture
// picture. Steps of one single setting from one source merge while the
// document's run is open (a drag or a run of typing in one spin edit).
class TChangeStep : public QUndoCommand {
 public:
  // The change is done already: the first redo does nothing.
  TChangeStep(TSymbolDocument& document, TSymbolState before, TSymbolState after, const void* source);

  int id() const override;
  bool mergeWith(const QUndoCommand* other) override;
  void undo() override;
  void redo() override;

 private:
  TSymbolDocument& document_;
  TSymbolState before_, after_;
  std::vector<std::string> keys_;
  const void* source_;
  bool done_ = true;
};

// New and Open (and a restored recovery copy): every setting and the file
// at once.
class TReplaceStep : public QUndoCommand {
 public:
  struct TSide {
    TSymbolState state;
    QString file;
    TFileStamp stamp;
    bool saved = false;  // the symbol was as its file has it
  };
  // The replacement is done already: the first redo does nothing.
  TReplaceStep(TSymbolDocument& document, const QString& name, TSide before, TSide after);

  void undo() override;
  void redo() override;
  bool BeforeWasSaved() const { return before_.saved; }
  bool AfterIsSaved() const { return after_.saved; }
  // The document on either side was saved under another name.
  void SetBeforeFile(const QString& file, const TFileStamp& stamp);
  void SetAfterFile(const QString& file, const TFileStamp& stamp);

 private:
  TSymbolDocument& document_;
  TSide before_, after_;
  bool done_ = true;
};
