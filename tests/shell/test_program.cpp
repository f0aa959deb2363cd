// The real program on a real X server (Xvfb): it starts with the scripts the
// build placed beside it, shows its window, and the symbol's pixels are on
// the screen; it opens the symbol file of its command line, and a second
// start hands its file to the running window. Without a window: --help,
// --version and a wrong option.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <vector>

#include "qt_app.h"

namespace {

QString BuiltProgram() { return QStringLiteral(VELMORA_BINARY_DIR "/shell/velmora"); }

// The program, its scripts and data in a folder of this test's own: a start
// rewrites the scrambled scripts beside the program, which must not race
// with other tests starting the program from the build folder.
bool PlaceProgram(const QString& folder) {
  const QString build = QStringLiteral(VELMORA_BINARY_DIR "/shell/");
  bool ok = true;
  for (const char* file : {"velmora", "crypto.py", "gui.py"})
    ok = ok && QFile::copy(build + QLatin1String(file), folder + QLatin1Char('/') + QLatin1String(file));
  ok = ok && QFile::link(build + QStringLiteral("data"), folder + QStringLiteral("/data"));
  return ok && QFile::link(build + QStringLiteral("Libs"), folder + QStringLiteral("/Libs"));
}

bool WaitFor(QProcess& process, QByteArray& collected, const QByteArray& text, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!collected.contains(text)) {
    if (clock.hasExpired(timeout_ms) || process.state() == QProcess::NotRunning) return false;
    process.waitForReadyRead(100);
    collected += process.readAllStandardOutput();
  }
  return true;
}

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// The window's frame on the screen, from xwininfo.
std::optional<QRect> WindowRect(const QProcessEnvironment& env, const QString& title) {
  QProcess info;
  info.setProcessEnvironment(env);
  info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
  if (!info.waitForFinished(10000)) return std::nullopt;
  const QString tree = QString::fromUtf8(info.readAllStandardOutput());
  // 0x1234 "Velmora": ("velmora" "velmora")  791x590+116+89  +116+89
  const QRegularExpression line(QStringLiteral("\"%1\":.*\\s(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)")
                                    .arg(QRegularExpression::escape(title)));
  QRegularExpressionMatchIterator it = line.globalMatch(tree);
  std::optional<QRect> best;
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!best || r.width() * r.height() > best->width() * best->height()) best = r;
  }
  return best;
}

// Largest share of dark pixels in any size x size block of the area: the
// strokes of a 133-pixel character fill a block far more than menu or tool
// bar text does.
double DensestDarkBlock(const QImage& image, const QRect& area, int size) {
  const QRect r = area.intersected(image.rect());
  std::vector<int> sum(static_cast<size_t>((r.width() + 1) * (r.height() + 1)), 0);
  auto at = [&](int x, int y) -> int& { return sum[static_cast<size_t>(y * (r.width() + 1) + x)]; };
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x)
      at(x + 1, y + 1) = (qGray(image.pixel(r.x() + x, r.y() + y)) < 90) + at(x, y + 1) + at(x + 1, y) - at(x, y);
  int best = 0;
  for (int y = 0; y + size <= r.height(); y += 2)
    for (int x = 0; x + size <= r.width(); x += 2)
      best = std::max(best, at(x + size, y + size) - at(x, y + size) - at(x + size, y) + at(x, y));
  return static_cast<double>(best) / (size * size);
}

// An X server on a free display for the program, and the program's
// environment: that display, a private runtime, config and state folder, an
// instance name of its own (never a developer's running Velmora).
struct TScreen {
  QProcess server;
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

  // Empty when the server runs; else why the test cannot run.
  QString Start() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) return QStringLiteral("Xvfb is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
      return QStringLiteral("xwininfo is not installed");
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display_number;
    if (!WaitFor(server, display_number, "\n", 20000)) return QStringLiteral("Xvfb did not start");
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display_number.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("VELMORA_REPORT_STARTUP"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMORA_INSTANCE_NAME"),
               QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12));
    for (const char* folder : {"runtime", "config", "state"}) QDir(home.path()).mkdir(QLatin1String(folder));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    return QString();
  }
  ~TScreen() { Stop(server); }
};

// Waits until a window with this title is on the screen.
bool WaitForWindow(const QProcessEnvironment& env, const QString& title, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!clock.hasExpired(timeout_ms)) {
    if (WindowRect(env, title)) return true;
    QThread::msleep(100);
  }
  return false;
}

bool WriteSymbolFile(const QString& path, const char* escaped_text) {
  QFile file(path);
  const QByteArray text = QByteArray("[Velmora Symbol]\nVersion=1\n\n[Symbol]\nText=") + escaped_text + "\n";
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

TEST(Program, ShowsTheSymbolOnARealScreen) {
  TestApp();
  if (!QFileInfo(BuiltProgram()).isExecutable()) GTEST_SKIP() << "velmora not built";
  TScreen screen_server;
  if (const QString why = screen_server.Start(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QProcessEnvironment& env = screen_server.env;
  const bool have_import = !QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty();

  QTemporaryDir program_folder;
  ASSERT_TRUE(program_folder.isValid());
  ASSERT_TRUE(PlaceProgram(program_folder.path()));
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(program_folder.filePath(QStringLiteral("velmora")), {});
  QByteArray output;
  const bool shown = WaitFor(program, output, "main window shown", 30000);
  const QByteArray errors = program.readAllStandardError();
  if (!shown) {
    Stop(program);
    FAIL() << "no window: " << output.toStdString() << errors.toStdString();
  }

  // The window, then its picture once the first paints are through.
  std::optional<QRect> frame;
  QImage screen;
  double density = 0;
  QTemporaryDir dir;
  for (int attempt = 0; attempt < 50 && density < 0.2; ++attempt) {
    QThread::msleep(100);
    frame = WindowRect(env, QStringLiteral("Untitled - Velmora"));
    if (!frame || !have_import) continue;
    const QString shot = dir.filePath(QStringLiteral("screen.png"));
    QProcess import;
    import.setProcessEnvironment(env);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
    import.waitForFinished(20000);
    screen = QImage(shot);
    if (!screen.isNull()) density = DensestDarkBlock(screen, *frame, 40);
  }
  Stop(program);

  ASSERT_TRUE(frame.has_value()) << "the window \"Untitled - Velmora\" was not found";
  EXPECT_GE(frame->width(), 600);
  EXPECT_GE(frame->height(), 400);
  if (!have_import) GTEST_SKIP() << "no screenshot tool (ImageMagick's import) is installed";
  ASSERT_FALSE(screen.isNull());
  // Dark strokes fill a fifth of some 40 x 40 block of the window.
  EXPECT_GE(density, 0.2);
}

TEST(Program, OpensItsCommandLineFileAndTheFileOfASecondStart) {
  TestApp();
  if (!QFileInfo(BuiltProgram()).isExecutable()) GTEST_SKIP() << "velmora not built";
  TScreen screen;
  if (const QString why = screen.Start(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  QTemporaryDir program_folder, files;
  ASSERT_TRUE(program_folder.isValid() && files.isValid());
  ASSERT_TRUE(PlaceProgram(program_folder.path()));
  const QString love = files.filePath(QStringLiteral("love.sym"));
  const QString peace = files.filePath(QStringLiteral("peace.sym"));
  ASSERT_TRUE(WriteSymbolFile(love, "\\u7231"));
  ASSERT_TRUE(WriteSymbolFile(peace, "\\u548c"));

  // A file named relative to the folder of the start.
  QProcess first;
  first.setProcessEnvironment(screen.env);
  first.setWorkingDirectory(files.path());
  first.start(program_folder.filePath(QStringLiteral("velmora")), {QStringLiteral("love.sym")});
  QByteArray output;
  ASSERT_TRUE(WaitFor(first, output, "main window shown", 30000)) << output.toStdString();
  EXPECT_TRUE(WaitForWindow(screen.env, QStringLiteral("love - Velmora"), 20000));
  const QString socket = screen.env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QLatin1Char('/') +
                         screen.env.value(QStringLiteral("VELMORA_INSTANCE_NAME"));
  EXPECT_TRUE(QFileInfo::exists(socket));

  // The second start hands its file over and ends at once, showing nothing.
  QProcess second;
  second.setProcessEnvironment(screen.env);
  second.start(program_folder.filePath(QStringLiteral("velmora")), {peace});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(second.readAllStandardOutput().contains("main window shown"));
  EXPECT_TRUE(WaitForWindow(screen.env, QStringLiteral("peace - Velmora"), 20000));
  EXPECT_FALSE(WindowRect(screen.env, QStringLiteral("love - Velmora")).has_value());

  // A signal ends it like File > Exit: the socket goes with it.
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_FALSE(QFileInfo::exists(socket));
}

// The window's rect once it has kept the same rect for a second (the
// panels settle after the first show).
std::optional<QRect> SettledWindowRect(const QProcessEnvironment& env, const QString& title) {
  std::optional<QRect> last;
  int same = 0;
  for (int attempt = 0; attempt < 100 && same < 10; ++attempt) {
    QThread::msleep(100);
    const std::optional<QRect> now = WindowRect(env, title);
    same = now && now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

// The window comes back at the size and place it had: the restored panels
// do not grow it.
TEST(Program, NextStartKeepsTheWindowsSizeAndPlace) {
  TestApp();
  if (!QFileInfo(BuiltProgram()).isExecutable()) GTEST_SKIP() << "velmora not built";
  TScreen screen;
  if (const QString why = screen.Start(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  QTemporaryDir program_folder;
  ASSERT_TRUE(program_folder.isValid());
  ASSERT_TRUE(PlaceProgram(program_folder.path()));
  std::optional<QRect> rects[2];
  for (std::optional<QRect>& rect : rects) {
    QProcess program;
    program.setProcessEnvironment(screen.env);
    program.start(program_folder.filePath(QStringLiteral("velmora")), {});
    QByteArray output;
    ASSERT_TRUE(WaitFor(program, output, "main window shown", 30000)) << output.toStdString();
    rect = SettledWindowRect(screen.env, QStringLiteral("Untitled - Velmora"));
    // A signal ends it like File > Exit, keeping the window's settings.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(15000));
    ASSERT_TRUE(rect.has_value());
  }
  EXPECT_EQ(rects[1]->size(), rects[0]->size());
  EXPECT_EQ(rects[1]->topLeft(), rects[0]->topLeft());
}

TEST(Program, HelpVersionAndAWrongOptionEndWithoutAWindow) {
  TestApp();
  if (!QFileInfo(BuiltProgram()).isExecutable()) GTEST_SKIP() << "velmora not built";
  struct Case {
    const char* name;
    QStringList arguments;
    int exitCode;
    QByteArray out, err;
  };
  const Case cases[] = {
      {"help", {QStringLiteral("--help")}, 0, "Usage: velmora", ""},
      {"version", {QStringLiteral("--version")}, 0, "velmora " VELMORA_VERSION "\n", ""},
      {"wrong option", {QStringLiteral("--colour=red")}, 2, "", "Usage: velmora"},
  };
  // No display at all: a window could not even be tried.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(BuiltProgram(), c.arguments);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode);
    const QByteArray out = program.readAllStandardOutput(), err = program.readAllStandardError();
    if (c.out.isEmpty()) EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
    EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
  }
}

}  // namespace
