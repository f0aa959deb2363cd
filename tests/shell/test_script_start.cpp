// Starting and ending the window with scripts of a test program folder:
// plain and scrambled script files, start failures (exit code 1 with the
// error shown, no crash, no hang) and the shutdown order. Each start runs in
// a child process (one interpreter per process): this test program run
// with VELMORA_TEST_CHILD_PROGRAM makes one window as if it were that
// program file, destroys it and exits with 0 (started) or 1.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "main_window.h"
#include "script_host.h"
#include "qt_app.h"

namespace {

// Its presence in the environment makes a run of this test program a child start. Its value is the
// program file path the window takes as its own, and RunChild sets it to the temporary folder plus
// "/velmora".
constexpr char kChildVariable[] = "VELMORA_TEST_CHILD_PROGRAM";
// Scrambled adds this to each byte, so a ".co" file written by the parent differs from its ".py"
// twin only by this shift.
constexpr int kShift = 13;  // the script key "13"

// --- child --------------------------------------------------------------------

class ChildStart : public ::testing::Environment {
 public:
  // gtest calls this before any test in every process. In the parent the variable is unset and the
  // function returns at once. In a child it builds one window and exits with its start result, so
  // no test body runs there and no child starts another child.
  void SetUp() override {
    const char* program = std::getenv(kChildVariable);
    if (!program) return;
    TestApp();
    TfrmTavixOptions options;
    options.programPath = program;
    // Printing with the "error box: " prefix instead of showing a dialog puts the text on stderr,
    // where the parent finds it.
    options.showError = [](const QString& text) { std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData()); };
    // Unsaved changes are let go without asking.
    options.ask = [](const QString&, int, int) { return int(QMessageBox::Discard); };
    // The inner block destroys the window before std::exit. std::exit does not unwind the stack,
    // so a window still in scope would never be destroyed and its shutdown steps, which the order
    // test reads back from its log, would never run.
    int code = 0;
    {
      TfrmTavix window(nullptr, options);
      code = window.Started() ? 0 : 1;
    }
    std::fflush(stderr);
    std::exit(code);
  }
};
// Registering at namespace scope makes gtest own the environment and run its SetUp in both the
// parent and the child.
const auto* const kChild = ::testing::AddGlobalTestEnvironment(new ChildStart);

// --- parent -------------------------------------------------------------------

QByteArray Scrambled(const QByteArray& plain) {
  QByteArray out = plain;
  // The shift wraps modulo 256. For example, 'C' (0x43) becomes 'P' (0x50) and '\n' (10) becomes
  // 23.
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + kShift);
  return out;
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A failed ASSERT returns only from Write, not from the calling test, so the test goes on and
  // fails later on the file's contents.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

QByteArray Read(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as an empty array, so the comparison with the expected
  // bytes fails instead of throwing.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ChildResult {
  // These defaults stay as they are when the child hangs, so the exit code check fails and shows
  // the "hung" text.
  int exit_code = -1;
  bool crashed = false;
  QString errors;  // the child's stderr
};

ChildResult RunChild(const QString& folder) {
  TestApp();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The program file itself is never created. Only its folder matters, and the failure cases
  // expect the error to name scripts by that folder.
  env.insert(QString::fromLatin1(kChildVariable), folder + QStringLiteral("/velmora"));
  // The offscreen platform lets the child build widgets without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(env);
  // The child is this same test binary, started with no arguments, and only the environment
  // variable above sends it down the child path.
  child.start(QCoreApplication::applicationFilePath(), {});
  ChildResult result;
  // The child gets at most 60 seconds. After kill, the second wait collects the process so it does
  // not outlive the test.
  if (!child.waitForFinished(60000)) {
    child.kill();
    child.waitForFinished();
    result.errors = QStringLiteral("the child hung");
    return result;
  }
  // The exit code only counts after a normal exit; a child killed by a signal is reported as
  // crashed.
  result.crashed = child.exitStatus() != QProcess::NormalExit;
  result.exit_code = child.exitCode();
  result.errors = QString::fromUtf8(child.readAllStandardError());
  return result;
}

// Only this script sets CRYPTO_LOADED, and kGui's GuiInit asserts it. So a start that runs gui
// before crypto, or without it, fails.
const QByteArray kCrypto = "CRYPTO_LOADED = True\n";
const QByteArray kGui =
    "def GuiInit():\n"
    "    assert CRYPTO_LOADED\n"
    "def GetFontName(index):\n"
    "    return 'Noto Sans CJK SC'\n"
    "def GetTempFiles():\n"
    "    return []\n"
    "class _NoStyles(object):\n"
    "    def GetCount(self):\n"
    "        return 0\n"
    "    def _UninstallFonts(self):\n"
    "        pass\n"
    "FontManager = _NoStyles()\n";

enum class Files { Plain, Scrambled, PlainOverStaleScrambled, None };

void Place(const QString& folder, const char* name, const QByteArray& text, Files files) {
  const QString base = folder + QLatin1Char('/') + QString::fromLatin1(name);
  switch (files) {
    case Files::Plain:
      Write(base + QStringLiteral(".py"), text);
      break;
    case Files::Scrambled:
      Write(base + QStringLiteral(".co"), Scrambled(text));
      break;
    case Files::PlainOverStaleScrambled:
      Write(base + QStringLiteral(".py"), text);
      // The stale ".co" raises SystemError when run. The expected exit code 0 and the later check
      // that ".co" equals the scrambled text show that the plain file was used and written over
      // its twin.
      Write(base + QStringLiteral(".co"), Scrambled("raise SystemError('stale scrambled file')\n"));
      break;
    case Files::None:
      break;
  }
}

struct StartCase {
  const char* title;
  Files crypto_files, gui_files;
  QByteArray gui;
  int exit_code;
  const char* error;  // in the error box; nullptr: no box
  const char* file;   // the script file the box names; nullptr: none
};

TEST(ScriptStart, ScriptFilesAndStartFailures) {
  // In "gui has a syntax error", gui exists only as a ".co", so the error must name gui.co. In "no
  // gui script", the message must list both file names it looked for.
  const StartCase cases[] = {
      {"plain scripts", Files::Plain, Files::Plain, kGui, 0, nullptr, nullptr},
      {"plain rewrites a stale scrambled file", Files::PlainOverStaleScrambled, Files::PlainOverStaleScrambled, kGui,
       0, nullptr, nullptr},
      {"scrambled files alone", Files::Scrambled, Files::Scrambled, kGui, 0, nullptr, nullptr},
      {"no gui script", Files::Plain, Files::None, kGui, 1, "Cannot find script \"gui\"", "gui.py and gui.co)"},
      {"gui raises while loading", Files::Plain, Files::Plain, kGui + "1 / 0\n", 1,
       "ZeroDivisionError: division by zero", "gui.py\")"},
      {"gui has a syntax error", Files::Plain, Files::Scrambled, kGui + "def broken(:\n", 1, "SyntaxError: ",
       "gui.co\")"},
      {"GuiInit fails", Files::Plain, Files::Plain, kGui + "def GuiInit():\n    raise RuntimeError('no controls')\n",
       1, "RuntimeError: no controls", nullptr},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case gets a fresh folder, which is deleted at the end of its iteration.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Place(folder.path(), "crypto", kCrypto, c.crypto_files);
    Place(folder.path(), "gui", c.gui, c.gui_files);

    const ChildResult result = RunChild(folder.path());
    EXPECT_FALSE(result.crashed) << result.errors.toStdString();
    EXPECT_EQ(result.exit_code, c.exit_code) << result.errors.toStdString();
    if (c.error) {
      // The prefix ties the text to the showError callback, not to other output the child writes
      // to stderr.
      EXPECT_TRUE(result.errors.contains(QStringLiteral("error box: ") + QString::fromUtf8(c.error)))
          << result.errors.toStdString();
      // A script that fails at load is named with its folder.
      if (c.file) {
        EXPECT_TRUE(result.errors.contains(folder.path() + QLatin1Char('/') + QString::fromUtf8(c.file)))
            << result.errors.toStdString();
      }
    } else {
      EXPECT_FALSE(result.errors.contains(QStringLiteral("error box:"))) << result.errors.toStdString();
    }
    // A plain file always rewrites its scrambled twin.
    if (c.gui_files == Files::PlainOverStaleScrambled || c.gui_files == Files::Plain) {
      EXPECT_EQ(Read(folder.filePath(QStringLiteral("gui.co"))), Scrambled(c.gui));
    }
    // For crypto, only the stale case is compared; the plain cases check gui.co alone.
    if (c.crypto_files == Files::PlainOverStaleScrambled) {
      EXPECT_EQ(Read(folder.filePath(QStringLiteral("crypto.co"))), Scrambled(kCrypto));
    }
    // A scrambled file alone is only read.
    if (c.gui_files == Files::Scrambled) {
      EXPECT_EQ(Read(folder.filePath(QStringLiteral("gui.co"))), Scrambled(c.gui));
      // A ".co" is never turned back into a ".py".
      EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("gui.py"))));
    }
  }
}

// The shutdown steps write to a log in the program folder.
const QByteArray kShutdownGui =
    "import os, sys, spam\n"
    "DIR = os.path.dirname(sys.argv[0])\n"
    "LOG = os.path.join(DIR, 'order.log')\n"
    "TEMP = [os.path.join(DIR, 'a.tmp'), os.path.join(DIR, 'kept'), os.path.join(DIR, 'b.tmp')]\n"
    "def _log(text):\n"
    "    with open(LOG, 'a') as f: f.write(text + '\\n')\n"
    "def _exists():\n"
    "    return ''.join('1' if os.path.exists(p) else '0' for p in TEMP)\n"
    "def _label():\n"
    "    l = spam.MainForm.FxLabel1\n"
    "    return '%s|%s' % (l.Caption, l.Font.Name)\n"
    "def GuiInit():\n"
    "    for p in TEMP[0::2]:\n"
    "        open(p, 'w').close()\n"
    "    os.mkdir(TEMP[1]); open(os.path.join(TEMP[1], 'inside'), 'w').close()\n"
    "def GetFontName(index):\n"
    "    return 'Noto Sans CJK SC'\n"
    "def GetTempFiles():\n"
    "    _log('GetTempFiles ' + _label() + ' ' + _exists())\n"
    "    return TEMP\n"
    "class _Fonts(object):\n"
    "    def _UninstallFonts(self):\n"
    "        _log('_UninstallFonts ' + _label() + ' ' + _exists())\n"
    "FontManager = _Fonts()\n"
    "def GuiFini():\n"
    "    try:\n"
    "        spam.MainForm.FxLabel1\n"
    "        controls = 'present'\n"
    "    except Exception:\n"
    "        controls = 'gone'\n"
    "    _log('GuiFini controls ' + controls + ' ' + _exists())\n";

TEST(ScriptStart, ShutdownRunsItsStepsInOrder) {
  struct Case {
    const char* title;
    QByteArray extra;
    QStringList log;
  };
  // Each digit after a step tells whether a.tmp, the kept directory and b.tmp exist, in that
  // order. "010" means both files were deleted and the directory stayed. The expected order is
  // GetTempFiles with the label intact, then _UninstallFonts with an empty caption and font, then
  // deletion, then GuiFini with the controls gone.
  const Case cases[] = {
      {"all steps succeed", "",
       {"GetTempFiles 国|Noto Sans CJK SC 111", "_UninstallFonts | 111", "GuiFini controls gone 010"}},
      // The file list is gone; fonts and GuiFini still run, nothing deleted.
      {"GetTempFiles fails", "def GetTempFiles():\n    raise IOError('no list')\n",
       {"_UninstallFonts | 111", "GuiFini controls gone 111"}},
      // Deletion and GuiFini still run after the fonts failed.
      {"_UninstallFonts fails",
       "class _Broken(object):\n    def _UninstallFonts(self):\n        raise OSError('busy')\nFontManager = _Broken()\n",
       {"GetTempFiles 国|Noto Sans CJK SC 111", "GuiFini controls gone 010"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Place(folder.path(), "crypto", kCrypto, Files::Plain);
    Place(folder.path(), "gui", kShutdownGui + c.extra, Files::Plain);
    const ChildResult result = RunChild(folder.path());
    // An ASSERT inside the loop ends the whole test, so the cases after a failed start are not
    // run.
    ASSERT_EQ(result.exit_code, 0) << result.errors.toStdString();
    const QStringList log =
        QString::fromUtf8(Read(folder.filePath(QStringLiteral("order.log")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(log, c.log) << result.errors.toStdString();
    // The undeletable entry (a directory with a file in it) is left in place.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("kept/inside"))));
  }
}

}  // namespace
