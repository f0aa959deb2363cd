// The command line as the program reads it before it has a window, and the
// private folder of one run's temporary files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "command_line.h"
#include "qt_app.h"
#include "run_folder.h"

namespace {

using Action = TCommandLine::Action;

// ParseCommandLine takes argc and argv as main would, so each case lists only the arguments and
// this puts the program's name in front as the first entry.
TCommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "velmora");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, ReadsFilesAndOptions) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    Action action;
    std::vector<std::string> files;
  };
  // Each row gives the arguments, the expected action and, except for Misuse, the files in their
  // given order; a Misuse row's file list is not compared, since the loop checks the error text
  // instead.
  const Case cases[] = {
      {"nothing", {}, Action::Run, {}},
      {"one file", {"love.sym"}, Action::Run, {"love.sym"}},
      {"several files in order", {"a.sym", "/b.sym", "c"}, Action::Run, {"a.sym", "/b.sym", "c"}},
      {"help", {"--help"}, Action::Help, {}},
      {"short help", {"-h"}, Action::Help, {}},
      {"help after a file", {"a.sym", "--help"}, Action::Help, {"a.sym"}},
      {"version", {"--version"}, Action::Version, {}},
      {"unknown option", {"--frob"}, Action::Misuse, {}},
      {"unknown short option", {"-x", "a.sym"}, Action::Misuse, {}},
      {"unknown option after a file", {"a.sym", "--frob"}, Action::Misuse, {}},
      {"a file that looks like an option after --", {"--", "--frob.sym", "-"}, Action::Run, {"--frob.sym", "-"}},
      {"the toolkit's options are left to it", {"-style", "fusion", "a.sym", "--platform=offscreen", "-reverse"},
       Action::Run, {"a.sym"}},
      {"a toolkit option's value is not a file", {"-platform", "xcb"}, Action::Run, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, c.action);
    // An unknown option drops the whole run: files given before it, as in "a.sym --frob", are not
    // kept, whereas Help after a file keeps that file.
    if (c.action == Action::Misuse) {
      EXPECT_TRUE(line.files.empty());
      EXPECT_NE(line.error.find("unknown option"), std::string::npos) << line.error;
    } else {
      EXPECT_EQ(line.files, c.files);
    }
  }
  // The error quotes the offending option itself, not just the words "unknown option".
  EXPECT_NE(Parse({"--frob"}).error.find("'--frob'"), std::string::npos);
  EXPECT_EQ(VersionText(), std::string("velmora ") + VELMORA_VERSION + "\n");
  // rfind with position 0 can only match at the start, so this checks that the usage text begins
  // with the usage line.
  EXPECT_EQ(UsageText().rfind("Usage: velmora [FILE.sym ...]\n", 0), 0u);
  EXPECT_EQ(kExitMisuse, 2);
}

// A folder of a run that ended: named after a process that no longer exists.
QString EndedRunFolder(const QString& parent) {
  // A child that exits at once and is reaped leaves a pid that names no live process, so a folder
  // named after it looks like one left by a crashed run.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const QString path = parent + QStringLiteral("/velmora-run-%1-AbC123").arg(child);
  // A nested folder and a file make the removal of the ended run's folder have to be recursive.
  QDir().mkpath(path + QStringLiteral("/inner"));
  QFile file(path + QStringLiteral("/preview.bmp"));
  file.open(QIODevice::WriteOnly);
  return path;
}

TEST(RunFolder, IsPrivateGoesWithTheRunAndClearsWhatCrashedRunsLeft) {
  TestApp();
  QTemporaryDir parent;
  ASSERT_TRUE(parent.isValid());
  const QString ended = EndedRunFolder(parent.path());
  // The parent process is alive, so this folder must survive; the next one does not follow the
  // velmora-run-<pid>- pattern at all.
  const QString running = parent.filePath(QStringLiteral("velmora-run-%1-XyZ789").arg(getppid()));
  const QString other = parent.filePath(QStringLiteral("velmora-runaway"));
  QDir().mkpath(running);
  QDir().mkpath(other);
  // A link named like a left-over folder is never followed.
  QTemporaryDir target;
  QFile(target.filePath(QStringLiteral("keep"))).open(QIODevice::WriteOnly);
  // The link's pid is dead too, so only the rule against following links keeps target's file
  // alive, which is checked below.
  const pid_t gone = [] {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
  }();
  const QString link = parent.filePath(QStringLiteral("velmora-run-%1-LiNk00").arg(gone));
  ASSERT_TRUE(QFile::link(target.path(), link));
  // A run that was killed but not yet reaped by its parent has ended too.
  const pid_t zombie = fork();
  if (zombie == 0) _exit(0);
  ASSERT_GT(zombie, 0);
  const QString unreaped = parent.filePath(QStringLiteral("velmora-run-%1-ZoMb1e").arg(zombie));
  QDir().mkpath(unreaped);
  siginfo_t info_exit {};
  // WNOWAIT waits for the exit but leaves the child unreaped, so its pid still exists as a zombie;
  // TRunFolder must still count it as ended.
  ASSERT_EQ(waitid(P_PID, zombie, &info_exit, WEXITED | WNOWAIT), 0);  // ended, still unreaped

  QString path;
  {
    // The block bounds the folder's lifetime; constructing it already clears the ended runs'
    // folders, checked inside, and leaving the block removes its own.
    TRunFolder folder(parent.path());
    path = folder.Path();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("velmora-run-%1-").arg(getpid())));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_FALSE(QFileInfo::exists(unreaped));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(target.filePath(QStringLiteral("keep"))));
    QFile file(path + QStringLiteral("/preview.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The run's folder goes with everything in it.
  EXPECT_FALSE(QFileInfo::exists(path));
  // The zombie is reaped only now, after the folder has been judged.
  waitpid(zombie, nullptr, 0);
}

}  // namespace
