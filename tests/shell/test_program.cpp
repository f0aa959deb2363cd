// The real program on a real X server (Xvfb): it starts with the scripts the
// build placed beside it, shows its window, and the symbol's pixels are on
// the screen.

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

TEST(Program, ShowsTheSymbolOnARealScreen) {
  TestApp();
  if (!QFileInfo(BuiltProgram()).isExecutable()) GTEST_SKIP() << "velmora not built";
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) GTEST_SKIP() << "xwininfo is not installed";
  const bool have_import = !QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty();

  // A server on a free display; it tells us which.
  QProcess server;
  server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
  QByteArray display_number;
  ASSERT_TRUE(WaitFor(server, display_number, "\n", 20000)) << "Xvfb did not start";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display_number.trimmed()));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("VELMORA_REPORT_STARTUP"), QStringLiteral("1"));
  env.insert(QStringLiteral("VELMORA_INSTANCE_NAME"),
             QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12));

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
    Stop(server);
    FAIL() << "no window: " << output.toStdString() << errors.toStdString();
  }

  // The window, then its picture once the first paints are through.
  std::optional<QRect> frame;
  QImage screen;
  double density = 0;
  QTemporaryDir dir;
  for (int attempt = 0; attempt < 50 && density < 0.2; ++attempt) {
    QThread::msleep(100);
    frame = WindowRect(env, QStringLiteral("Velmora"));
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
  Stop(server);

  ASSERT_TRUE(frame.has_value()) << "the window \"Velmora\" was not found";
  EXPECT_GE(frame->width(), 600);
  EXPECT_GE(frame->height(), 400);
  if (!have_import) GTEST_SKIP() << "no screenshot tool (ImageMagick's import) is installed";
  ASSERT_FALSE(screen.isNull());
  // Dark strokes fill a fifth of some 40 x 40 block of the window.
  EXPECT_GE(density, 0.2);
}

}  // namespace
