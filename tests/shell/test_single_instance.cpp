// One Velmora per user: in-process hand-over, stale sockets, and the real
// program started twice.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <cstring>

#include "qt_app.h"
#include "single_instance.h"

namespace {

// Collects the activation requests of an instance.
struct Requests {
  explicit Requests(TSingleInstance& instance) {
    QObject::connect(&instance, &TSingleInstance::activationRequested,
                     [this](const QStringList& arguments) { received.push_back(arguments); });
  }
  // Runs the event loop until a request arrived or the time is up.
  bool Wait(int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (received.empty() && !deadline.hasExpired()) {
      QEventLoop loop;
      QTimer::singleShot(20, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return !received.empty();
  }
  std::vector<QStringList> received;
};

QString UniqueName() { return QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12); }

QString VelmoraProgram() {
  const QString overridden = qEnvironmentVariable("VELMORA_EXE");
  if (!overridden.isEmpty()) return overridden;
  return QStringLiteral(VELMORA_BINARY_DIR "/shell/velmora");
}

// Leaves a bound Unix socket file with nobody listening, as a crashed
// instance does.
void MakeStaleSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(path);
  ASSERT_LT(static_cast<size_t>(native.size()), sizeof(address.sun_path));
  std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  ASSERT_TRUE(QFileInfo::exists(path));
}

TEST(SingleInstance, SecondClaimHandsItsArgumentsToTheFirst) {
  TestApp();
  const QString name = UniqueName();
  TSingleInstance first(name);
  ASSERT_TRUE(first.Claim({QStringLiteral("velmora")}));
  Requests requests(first);

  TSingleInstance second(name);
  EXPECT_FALSE(second.Claim({QStringLiteral("velmora"), QStringLiteral("file with spaces.sym")}));
  ASSERT_TRUE(requests.Wait(5000));
  ASSERT_EQ(requests.received.size(), 1u);
  EXPECT_EQ(requests.received[0], QStringList({"velmora", "file with spaces.sym"}));
}

TEST(SingleInstance, AConnectionWithoutAMessageIsNotAStart) {
  TestApp();
  const QString name = UniqueName();
  TSingleInstance first(name);
  ASSERT_TRUE(first.Claim({}));
  Requests requests(first);
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    ASSERT_TRUE(probe.waitForConnected(3000));
    probe.write("junk");
    probe.waitForBytesWritten(1000);
    probe.disconnectFromServer();
  }
  // A real start afterwards still gets through.
  TSingleInstance second(name);
  EXPECT_FALSE(second.Claim({QStringLiteral("again")}));
  ASSERT_TRUE(requests.Wait(5000));
  ASSERT_EQ(requests.received.size(), 1u);
  EXPECT_EQ(requests.received[0], QStringList({"again"}));
}

TEST(SingleInstance, SocketLeftByACrashedInstanceIsTakenOver) {
  TestApp();
  const QString name = UniqueName();
  const QString path = QDir::tempPath() + QLatin1Char('/') + name;
  MakeStaleSocket(path);
  TSingleInstance instance(name);
  EXPECT_TRUE(instance.Claim({}));
  // And it really listens now.
  QLocalSocket probe;
  probe.connectToServer(name);
  EXPECT_TRUE(probe.waitForConnected(3000));
}

TEST(SingleInstance, ServerNameIsPerUserUnlessOverridden) {
  qunsetenv("VELMORA_INSTANCE_NAME");
  EXPECT_EQ(TSingleInstance::DefaultServerName(), QStringLiteral("velmora-%1").arg(getuid()));
  qputenv("VELMORA_INSTANCE_NAME", "velmora-test-name");
  EXPECT_EQ(TSingleInstance::DefaultServerName(), QStringLiteral("velmora-test-name"));
  qunsetenv("VELMORA_INSTANCE_NAME");
}

// Waits until the process's error output contains text.
bool WaitForOutput(QProcess& process, QByteArray& collected, const QByteArray& text, int timeout_ms) {
  QDeadlineTimer deadline(timeout_ms);
  while (!collected.contains(text)) {
    if (deadline.hasExpired() || process.state() == QProcess::NotRunning) return false;
    process.waitForReadyRead(200);
    collected += process.readAllStandardError();
  }
  return true;
}

class RealProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    if (!QFileInfo(VelmoraProgram()).isExecutable()) GTEST_SKIP() << "velmora not built at " << VelmoraProgram().toStdString();
    ASSERT_TRUE(runtime.isValid());
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TMPDIR"), runtime.path());
    env.insert(QStringLiteral("VELMORA_INSTANCE_NAME"), UniqueName());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.*.debug=true"));
  }
  void TearDown() override {
    for (QProcess* process : {&first, &second}) {
      if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) process->kill();
        process->waitForFinished(5000);
      }
    }
  }
  void Start(QProcess& process, const QStringList& arguments) {
    process.setProcessEnvironment(env);
    process.start(VelmoraProgram(), arguments);
    ASSERT_TRUE(process.waitForStarted(10000));
  }

  QTemporaryDir runtime;
  QProcessEnvironment env;
  QProcess first, second;
};

TEST_F(RealProgram, SecondStartHandsOverAndEndsWithoutAWindow) {
  QByteArray first_log;
  Start(first, {});
  ASSERT_TRUE(WaitForOutput(first, first_log, "main window shown", 30000)) << first_log.constData();

  Start(second, {QStringLiteral("--from-the-second-start")});
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  const QByteArray second_log = second.readAllStandardError();
  EXPECT_FALSE(second_log.contains("main window shown")) << second_log.constData();
  EXPECT_TRUE(second_log.contains("handed over")) << second_log.constData();

  // The first one was asked to come to the front, with the second's command line.
  EXPECT_TRUE(WaitForOutput(first, first_log, "--from-the-second-start", 10000)) << first_log.constData();
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(RealProgram, StartsOverASocketLeftByACrash) {
  MakeStaleSocket(runtime.path() + QLatin1Char('/') + env.value(QStringLiteral("VELMORA_INSTANCE_NAME")));
  QByteArray log;
  Start(first, {});
  EXPECT_TRUE(WaitForOutput(first, log, "main window shown", 30000)) << log.constData();
}

}  // namespace
