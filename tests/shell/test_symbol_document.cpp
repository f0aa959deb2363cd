// The document on its own, over a view that is a plain map of values: the
// steps it makes and their names, merging a run of one setting, New and
// Open as steps, the modified state, Save As under another name, the
// history's limit, and the recovery copy with its left-overs.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <stdexcept>

#include "document/recovery_copy.h"
#include "document/symbol_document.h"
#include "qt_app.h"

namespace {

// The settings live here; every apply is counted.
class FakeView : public TSymbolView {
 public:
  TSymbolState CaptureState() override { return state; }
  void ApplyState(const TSymbolState& wanted) override {
    ++applied;
    state = wanted;
  }
  void WriteSymbolFile(const QString& path) override {
    if (fail_writes) throw std::runtime_error("disk full");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Velmora Symbol]\n");
    for (const auto& [key, value] : state.values)
      if (const auto* number = std::get_if<std::int64_t>(&value)) file.write((key + "=" + std::to_string(*number) + "\n").c_str());
  }
  const void* RunSource() const override { return source; }

  void Set(const std::string& key, TStateValue value) { state.values[key] = std::move(value); }
  std::int64_t Number(const std::string& key) const { return std::get<std::int64_t>(state.values.at(key)); }

  TSymbolState state{{{"Text", std::string("国")}, {"ShadowBlur", std::int64_t{0}}, {"Noise", std::int64_t{0}},
                      {"Shadow", false}, {"Style", std::int64_t{0}}, {"FontName", std::string("Hei")}}};
  int applied = 0;
  bool fail_writes = false;
  const void* source = nullptr;
};

class SymbolDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(folder.isValid());
    document = std::make_unique<TSymbolDocument>(view, TRecoveryCopy(folder.filePath(QStringLiteral("state"))));
    document->Start();
  }
  // A change made in the view, then compared by the document.
  void Change(const std::string& key, TStateValue value) {
    view.Set(key, std::move(value));
    document->Settle();
  }
  QUndoStack& Stack() { return *document->UndoStack(); }

  QTemporaryDir folder;
  FakeView view;
  std::unique_ptr<TSymbolDocument> document;
};

TEST_F(SymbolDocument, EachChangeIsAStepNamedAfterTheSetting) {
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(document->DisplayName(), QStringLiteral("Untitled"));
  struct Case {
    const char* key;
    TStateValue value;
    const char* name;
  };
  const Case cases[] = {
      {"ShadowBlur", std::int64_t{12}, "Shadow Blur"},
      {"Text", std::string("爱"), "Symbol Text"},
      {"Shadow", true, "Show Shadow"},
      {"Noise", std::int64_t{5}, "Noise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Change(c.key, c.value);
    EXPECT_EQ(Stack().undoText(), QString::fromUtf8(c.name));
    EXPECT_TRUE(document->IsModified());
  }
  EXPECT_EQ(Stack().count(), 4);
  // Nothing changed: no step.
  document->Settle();
  EXPECT_EQ(Stack().count(), 4);
  // A style brings its font along: one step, called after the style.
  view.Set("Style", std::int64_t{3});
  Change("FontName", std::string("Kai"));
  EXPECT_EQ(Stack().undoText(), QStringLiteral("Style"));
  // Several settings at once.
  view.Set("Noise", std::int64_t{9});
  Change("ShadowBlur", std::int64_t{1});
  EXPECT_EQ(Stack().undoText(), QStringLiteral("Settings"));

  // Undo puts every value back, one apply per step, and back at the start
  // the document is unmodified again.
  const int applied = view.applied;
  while (Stack().canUndo()) Stack().undo();
  EXPECT_EQ(view.applied - applied, 6);
  EXPECT_EQ(view.Number("ShadowBlur"), 0);
  EXPECT_EQ(std::get<std::string>(view.state.values["Text"]), "国");
  EXPECT_FALSE(document->IsModified());
  while (Stack().canRedo()) Stack().redo();
  EXPECT_EQ(view.Number("Noise"), 9);
  EXPECT_TRUE(document->IsModified());
}

TEST_F(SymbolDocument, ARunInOneSpinEditIsOneStepUntilTheUserMovesOn) {
  int spin = 0, other_spin = 0;
  view.source = &spin;
  for (int value : {1, 12, 123}) Change("Noise", std::int64_t{value});
  EXPECT_EQ(Stack().count(), 1);
  // Another setting, or the same one from elsewhere, is a step of its own.
  view.source = &other_spin;
  Change("ShadowBlur", std::int64_t{4});
  EXPECT_EQ(Stack().count(), 2);
  view.source = &spin;
  Change("Noise", std::int64_t{7});
  EXPECT_EQ(Stack().count(), 3);
  // The user moved on (focus elsewhere): the next change of the same
  // setting is a new step.
  document->CloseRun();
  Change("Noise", std::int64_t{8});
  EXPECT_EQ(Stack().count(), 4);
  // A click (no source) never merges.
  view.source = nullptr;
  Change("Noise", std::int64_t{9});
  Change("Noise", std::int64_t{10});
  EXPECT_EQ(Stack().count(), 6);
  // A run that comes back to where it started is no step at all.
  view.source = &spin;
  document->CloseRun();
  Change("Noise", std::int64_t{11});
  Change("Noise", std::int64_t{10});
  EXPECT_EQ(Stack().count(), 6);
  // Undo of a merged run goes back to before the run.
  Stack().setIndex(1);
  EXPECT_EQ(view.Number("Noise"), 123);
  Stack().undo();
  EXPECT_EQ(view.Number("Noise"), 0);
}

TEST_F(SymbolDocument, NewAndOpenAreStepsThatTakeTheFileAlong) {
  int changed = 0;
  QObject::connect(document.get(), &TSymbolDocument::documentChanged, [&] { ++changed; });
  const QString file = folder.filePath(QStringLiteral("love.sym"));
  QFile(file).open(QIODevice::WriteOnly);
  Change("Noise", std::int64_t{3});
  ASSERT_TRUE(document->Replace(QStringLiteral("Open love.sym"), file, [&] {
    view.Set("Text", std::string("爱"));
    view.Set("Noise", std::int64_t{40});
    return true;
  }));
  EXPECT_EQ(document->FilePath(), file);
  EXPECT_EQ(document->DisplayName(), QStringLiteral("love.sym"));
  EXPECT_FALSE(document->IsModified());
  EXPECT_GT(changed, 0);
  EXPECT_EQ(Stack().undoText(), QStringLiteral("Open love.sym"));

  // Undo: the symbol before, untitled, with its unsaved change.
  Stack().undo();
  EXPECT_TRUE(document->FilePath().isEmpty());
  EXPECT_EQ(view.Number("Noise"), 3);
  EXPECT_TRUE(document->IsModified());
  Stack().redo();
  EXPECT_EQ(document->FilePath(), file);
  EXPECT_FALSE(document->IsModified());

  // A body that fails changes nothing and makes no step.
  const int count = Stack().count();
  EXPECT_FALSE(document->Replace(QStringLiteral("Open bad.sym"), QStringLiteral("/bad.sym"), [] { return false; }));
  EXPECT_THROW(document->Replace(QStringLiteral("Open worse.sym"), QStringLiteral("/worse.sym"),
                                 []() -> bool { throw std::runtime_error("broken"); }),
               std::runtime_error);
  EXPECT_EQ(Stack().count(), count);
  EXPECT_EQ(document->FilePath(), file);

  // New: untitled and unmodified.
  ASSERT_TRUE(document->Replace(QStringLiteral("New"), QString(), [&] {
    view.Set("Text", std::string());
    return true;
  }));
  EXPECT_TRUE(document->FilePath().isEmpty());
  EXPECT_FALSE(document->IsModified());
}

TEST_F(SymbolDocument, SavingMarksTheStateAndSaveAsRenamesTheDocument) {
  const QString first = folder.filePath(QStringLiteral("first.sym"));
  const QString second = folder.filePath(QStringLiteral("second.sym"));
  for (const QString& file : {first, second}) QFile(file).open(QIODevice::WriteOnly);
  ASSERT_TRUE(document->Replace(QStringLiteral("Open"), first, [] { return true; }));
  Change("Noise", std::int64_t{1});
  document->MarkSaved(second);
  EXPECT_EQ(document->FilePath(), second);
  EXPECT_FALSE(document->IsModified());
  Change("Noise", std::int64_t{2});
  EXPECT_TRUE(document->IsModified());
  // Undoing back to the saved state clears the mark.
  Stack().undo();
  EXPECT_FALSE(document->IsModified());
  // Undoing past the Open and redoing it gives the document its new name.
  Stack().setIndex(0);
  EXPECT_TRUE(document->FilePath().isEmpty());
  Stack().setIndex(2);
  EXPECT_EQ(document->FilePath(), second);
  EXPECT_FALSE(document->IsModified());

  // Someone else writing the file is noticed; saving here takes it again.
  EXPECT_FALSE(document->FileChangedOnDisk());
  {
    QFile file(second);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("someone else's line\n");
  }
  EXPECT_TRUE(document->FileChangedOnDisk());
  document->MarkSaved(second);
  EXPECT_FALSE(document->FileChangedOnDisk());
  QFile::remove(second);
  EXPECT_TRUE(document->FileChangedOnDisk());
}

TEST_F(SymbolDocument, TheHistoryKeepsTwoHundredSteps) {
  for (int i = 1; i <= TSymbolDocument::kUndoLimit + 50; ++i) Change("Noise", std::int64_t{i});
  EXPECT_EQ(Stack().count(), TSymbolDocument::kUndoLimit);
  while (Stack().canUndo()) Stack().undo();
  EXPECT_EQ(view.Number("Noise"), 50);
  // The start is out of reach: the document stays modified.
  EXPECT_TRUE(document->IsModified());
}

// Waits for the event loop to run until done() or the time is up.
template <typename Done>
bool Await(int ms, Done done) {
  QEventLoop loop;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  tick.start(10);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

TEST_F(SymbolDocument, TheRecoveryCopyIsWrittenWhileModifiedAndGoesWhenSaved) {
  const TRecoveryCopy& copy = document->Recovery();
  document->SetRecoveryInterval(50);
  EXPECT_FALSE(copy.Exists());
  Change("Noise", std::int64_t{77});
  ASSERT_TRUE(Await(3000, [&] { return copy.Exists(); }));
  EXPECT_EQ(QFileInfo(copy.Folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  QFile written(copy.Path());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().contains("Noise=77"));
  // This run's own copy is no left-over.
  EXPECT_TRUE(copy.LeftOvers().empty());

  // A failing write keeps the older copy and says why.
  view.fail_writes = true;
  Change("Noise", std::int64_t{78});
  QString error;
  EXPECT_FALSE(document->WriteRecoveryNow(&error));
  EXPECT_EQ(error, QStringLiteral("disk full"));
  EXPECT_TRUE(copy.Exists());
  view.fail_writes = false;

  // Saved (clean): the copy goes.
  document->MarkSaved(folder.filePath(QStringLiteral("saved.sym")));
  EXPECT_FALSE(copy.Exists());
  // An end by a signal keeps the copy of unsaved changes; a normal end not.
  Change("Noise", std::int64_t{79});
  document->EndSession(true);
  EXPECT_TRUE(copy.Exists());
  document->EndSession(false);
  EXPECT_FALSE(copy.Exists());
}

TEST(RecoveryCopy, LeftOversAreTheCopiesOfEndedRunsNewestFirst) {
  TestApp();
  QTemporaryDir folder;
  const TRecoveryCopy copy(folder.path());
  // A run that has ended: a child that is gone.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  auto write = [&](const QString& name, const QByteArray& note, int age_seconds) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Velmora Symbol]\n");
    // The time is set on the open file, after what was written reached it.
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-age_seconds), QFileDevice::FileModificationTime));
    file.close();
    if (!note.isNull()) {
      QFile source(folder.filePath(QString(name).replace(QStringLiteral(".sym"), QStringLiteral(".source"))));
      ASSERT_TRUE(source.open(QIODevice::WriteOnly));
      source.write(note);
    }
  };
  write(QStringLiteral("recovery-%1.sym").arg(ended), "/home/user/love.sym", 10);
  write(QStringLiteral("recovery-%1.sym").arg(getpid()), "", 0);       // this run: not left over
  write(QStringLiteral("recovery-%1.sym").arg(getppid()), "", 0);      // a running process: not left over
  write(QStringLiteral("recovery-999999999.sym"), QByteArray(), 100);  // untitled, no note
  write(QStringLiteral("notes.sym"), "", 0);                           // not a recovery copy

  const std::vector<TRecoveryCopy::TLeftOver> left = copy.LeftOvers();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(QFileInfo(left[0].copy).fileName(), QStringLiteral("recovery-%1.sym").arg(ended));
  EXPECT_EQ(left[0].documentFile, QStringLiteral("/home/user/love.sym"));
  EXPECT_TRUE(left[1].documentFile.isEmpty());
  TRecoveryCopy::Discard(left[0]);
  EXPECT_FALSE(QFileInfo::exists(left[0].copy));
  EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("recovery-%1.source").arg(ended))));
  EXPECT_EQ(copy.LeftOvers().size(), 1u);
}

}  // namespace
