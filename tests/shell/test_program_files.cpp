// Where the program finds its data (beside it in a build folder, in
// share/velmora when installed), the notes about a missing or damaged
// dictionary database and an unwritable settings folder, and the help
// window's text when the help is missing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <optional>

#include "app_settings.h"
#include "help_window.h"
#include "program_files.h"
#include "qt_app.h"

namespace {

// Makes the file's parent folders first, so a path such as data/velmora.db can be written inside a
// fresh temporary folder. It returns true only when the folder exists, the file opens and every
// byte is written.
bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
         file.write(bytes) == bytes.size();
}

// The 16 bytes taken from the literal are its 15 characters plus the terminating zero, the header
// string SQLite files begin with. resize then pads with 0x01 up to size bytes, or cuts the array
// when size is under 16.
QByteArray SqliteFile(qint64 size) {
  QByteArray bytes("SQLite format 3", 16);
  bytes.resize(size, '\x01');
  return bytes;
}

// Only the name beside the program decides the folder. A Libs folder, crypto.co or crypto.py makes
// bin the data folder. Nothing, or an unrelated gui.co, gives the installed
// <prefix>/share/velmora.
TEST(ProgramFiles, DataFolderIsBesideABuiltProgramElseTheInstalledOne) {
  TestApp();
  struct Case {
    const char* title;
    const char* beside;  // a file or folder made beside the program; nullptr: none
    bool installed;      // the data folder is <prefix>/share/velmora
  } const cases[] = {
      {"build folder with Libs", "Libs/", false},
      {"test folder with a scrambled script", "crypto.co", false},
      {"test folder with a plain script", "crypto.py", false},
      {"installed program", nullptr, true},
      {"installed program beside an unrelated file", "gui.co", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    if (c.beside) {
      const QString name = QString::fromLatin1(c.beside);
      // A name ending in a slash is made as a folder; any other name becomes a one-byte file.
      if (name.endsWith(QLatin1Char('/'))) {
        ASSERT_TRUE(QDir(bin).mkpath(name));
      } else {
        ASSERT_TRUE(Write(QDir(bin).filePath(name), "x"));
      }
    }
    // With prefix /tmp/p, an installed case expects /tmp/p/share/velmora and the others expect
    // /tmp/p/bin.
    const QString expected = c.installed ? prefix.filePath(QStringLiteral("share/velmora")) : bin;
    EXPECT_EQ(ProgramDataFolder(bin + QStringLiteral("/velmora")), expected);
  }
}

TEST(ProgramFiles, TheBuiltProgramReadsFromItsOwnFolder) {
  TestApp();
  const QString build = QStringLiteral(VELMORA_BINARY_DIR "/shell");
  EXPECT_EQ(ProgramDataFolder(build + QStringLiteral("/velmora")), build);
  // The installed folder is the bin folder's sibling share/velmora, so /opt/v/bin gives
  // /opt/v/share/velmora.
  EXPECT_EQ(InstalledDataFolder(QStringLiteral("/opt/v/bin")), QStringLiteral("/opt/v/share/velmora"));
}

TEST(ProgramFiles, MissingOrDamagedDatabaseIsNamed) {
  TestApp();
  struct Case {
    const char* title;
    std::optional<QByteArray> database;  // nothing: no file
    const char* problem;                 // nullptr: none
  } const cases[] = {
      {"missing", std::nullopt, "is missing"},
      {"empty", QByteArray(), "is damaged"},
      {"cut within the header", SqliteFile(16).left(10), "is damaged"},
      {"cut before its first page ends", SqliteFile(100), "is damaged"},
      {"another kind of file", QByteArray(4096, 'x'), "is damaged"},
      {"an SQLite file", SqliteFile(4096), nullptr},
  };
  // Each case gets a fresh folder. Only a header followed by a full 4096 bytes passes, while the
  // 100-byte file with the same header counts as damaged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("data/velmora.db"));
    if (c.database) {
      ASSERT_TRUE(Write(database, *c.database));
    }
    const QStringList problems = DataFileProblems(folder.path());
    if (!c.problem) {
      EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
      continue;
    }
    ASSERT_EQ(problems.size(), 1);
    // The single note quotes the database path, then states the problem, for example
    // "<folder>/data/velmora.db" is damaged.
    EXPECT_TRUE(problems[0].contains(QStringLiteral("\"%1\" %2").arg(database, QLatin1String(c.problem))))
        << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("symbol library"))) << problems[0].toStdString();
  }
  // The built database passes.
  EXPECT_EQ(DataFileProblems(QStringLiteral(VELMORA_BINARY_DIR "/shell")).isEmpty(), VELMORA_HAVE_DICTIONARY == 1);
}

TEST(ProgramFiles, SettingsFolderIsMadeAndFoundWritable) {
  // (An unwritable folder needs a read-only mount, which root cannot do
  // without; the installed-package test runs that case.)
  TestApp();
  const QString folder = QFileInfo(AppSettingsPath()).absolutePath();
  // Removing the settings folder first means AppSettingsWritable has to create it. Afterwards the
  // folder must exist and no problem may be reported.
  QDir(folder).removeRecursively();
  QString problem;
  EXPECT_TRUE(AppSettingsWritable(&problem));
  EXPECT_TRUE(problem.isEmpty());
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(ProgramFiles, MissingHelpPageIsNamedInTheHelpWindow) {
  TestApp();
  QTemporaryDir folder;
  const QString page = HelpPagePath(folder.path());
  EXPECT_EQ(page, folder.filePath(QStringLiteral("help/index.html")));
  // With no page at help/index.html, the window's text names the missing path. Once the page is
  // written, the browser shows only its plain text, without the heading markup.
  THelpWindow missing(page);
  EXPECT_TRUE(missing.Browser()->toPlainText().contains(page)) << missing.Browser()->toPlainText().toStdString();

  ASSERT_TRUE(Write(page, "<h1>Shipped help</h1>"));
  THelpWindow shipped(page);
  EXPECT_EQ(shipped.Browser()->toPlainText(), QStringLiteral("Shipped help"));
}

}  // namespace
