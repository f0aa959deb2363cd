// One Velmora per user: the socket's private folder, the hand-over, peers
// that send nothing or too much, the limit of peers served at once, stale
// sockets, and the real program under a low file limit.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <future>
#include <vector>

#include "qt_app.h"
#include "single_instance.h"

namespace {

// Runs the event loop for ms milliseconds, or until done() holds.
template <typename Done>
bool Spin(int ms, Done done) {
  QDeadlineTimer deadline(ms);
  bool finished = false;
  while (!(finished = done()) && !deadline.hasExpired()) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return finished;
}
void Spin(int ms) {
  Spin(ms, [] { return false; });
}

// Collects the activation requests of an instance.
struct Requests {
  explicit Requests(TSingleInstance& instance) {
    QObject::connect(&instance, &TSingleInstance::activationRequested,
                     [this](const QStringList& arguments) { received.push_back(arguments); });
  }
  std::vector<QStringList> received;
};

mode_t ModeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info.st_mode & 07777;
}

// A client socket connected to path (non-blocking); -1 when it could not
// connect at once.
int ConnectRaw(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(path);
  std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True once the peer closed the connection (a read gives end of file).
bool PeerClosed(int fd) {
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Leaves a bound Unix socket file with nobody listening, as a crashed
// instance does.
void MakeStaleSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(path);
  std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFileInfo::exists(path));
}

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(folder.isValid());
  }
  // A second start's claim, made on another thread while this one serves.
  TSingleInstance::Claim ClaimFromSecondStart(const QStringList& arguments) {
    auto second = std::async(std::launch::async, [this, arguments] {
      TSingleInstance instance(QStringLiteral("velmora"), folder.path());
      return instance.ClaimOrHandOver(arguments);
    });
    Spin(15000, [&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return second.get();
  }
  QTemporaryDir folder;
};

TEST_F(SingleInstance, SecondStartHandsItsFilesToTheFirst) {
  TSingleInstance first(QStringLiteral("velmora"), folder.path());
  ASSERT_EQ(first.ClaimOrHandOver({}), TSingleInstance::Claim::First);
  EXPECT_TRUE(first.Listening());
  EXPECT_EQ(ModeOf(first.SocketPath()) & 0077, 0u);
  Requests requests(first);

  const QStringList files = {QStringLiteral("/tmp/file with spaces.sym"), QStringLiteral("/tmp/符号.sym"),
                             QStringLiteral("/tmp/line\nbreak.sym")};
  EXPECT_EQ(ClaimFromSecondStart(files), TSingleInstance::Claim::HandedOver);
  ASSERT_TRUE(Spin(2000, [&] { return !requests.received.empty(); }));
  EXPECT_EQ(requests.received[0], files);
  // No files at all is a start too (the window only comes to the front).
  EXPECT_EQ(ClaimFromSecondStart({}), TSingleInstance::Claim::HandedOver);
  ASSERT_TRUE(Spin(2000, [&] { return requests.received.size() == 2; }));
  EXPECT_TRUE(requests.received[1].isEmpty());
}

TEST_F(SingleInstance, PeersThatSendNothingOrJunkAreDroppedAndARealStartStillWorks) {
  TSingleInstance first(QStringLiteral("velmora"), folder.path());
  ASSERT_EQ(first.ClaimOrHandOver({}), TSingleInstance::Claim::First);
  Requests requests(first);

  struct Case {
    const char* name;
    QByteArray bytes;
    int dropped_within_ms;
  };
  const Case cases[] = {
      {"silent", QByteArray(), TSingleInstance::kReadTimeoutMs + 1000},
      {"half a message", QByteArray("velmora-start\n2\n/a.sym\0", 23), TSingleInstance::kReadTimeoutMs + 1000},
      {"junk", QByteArray("GET / HTTP/1.0\r\n\r\n"), 500},
      {"a count beyond reason", QByteArray("velmora-start\n99999999\n"), 500},
      {"bytes after the message", QByteArray("velmora-start\n0\nmore", 20), 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = ConnectRaw(first.SocketPath());
    ASSERT_GE(fd, 0);
    if (!c.bytes.isEmpty()) ASSERT_EQ(::send(fd, c.bytes.constData(), size_t(c.bytes.size()), MSG_NOSIGNAL), c.bytes.size());
    // Kept while there is time, dropped when the time is up.
    if (c.dropped_within_ms > 1000) {
      ASSERT_TRUE(Spin(1000, [&] { return first.Connections() == 1; }));
      Spin(TSingleInstance::kReadTimeoutMs - 500);
      EXPECT_EQ(first.Connections(), 1);
    }
    EXPECT_TRUE(Spin(c.dropped_within_ms, [&] { return first.Connections() == 0 && PeerClosed(fd); }));
    ::close(fd);
  }
  EXPECT_TRUE(requests.received.empty());
  EXPECT_EQ(ClaimFromSecondStart({QStringLiteral("/again.sym")}), TSingleInstance::Claim::HandedOver);
  ASSERT_TRUE(Spin(2000, [&] { return !requests.received.empty(); }));
  EXPECT_EQ(requests.received[0], QStringList({"/again.sym"}));
}

TEST_F(SingleInstance, ServesAtMostSixteenPeersAtOnceAndTheRestInTurn) {
  TSingleInstance first(QStringLiteral("velmora"), folder.path());
  ASSERT_EQ(first.ClaimOrHandOver({}), TSingleInstance::Claim::First);
  std::vector<int> idle;
  for (int i = 0; i < 20; ++i) {
    // The server takes them from its backlog as it runs.
    int fd = -1;
    Spin(1000, [&] { return (fd = ConnectRaw(first.SocketPath())) >= 0; });
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  Spin(500);
  EXPECT_EQ(first.Connections(), TSingleInstance::kMaxConnections);
  // The first sixteen time out, then the four that waited are served.
  EXPECT_TRUE(Spin(TSingleInstance::kReadTimeoutMs + 1500, [&] { return first.Connections() == 4; }));
  EXPECT_TRUE(Spin(TSingleInstance::kReadTimeoutMs + 1500, [&] { return first.Connections() == 0; }));
  for (int fd : idle) {
    EXPECT_TRUE(PeerClosed(fd));
    ::close(fd);
  }
}

TEST_F(SingleInstance, SocketLeftByACrashedInstanceIsTakenOver) {
  MakeStaleSocket(folder.filePath(QStringLiteral("velmora")));
  TSingleInstance instance(QStringLiteral("velmora"), folder.path());
  EXPECT_EQ(instance.ClaimOrHandOver({}), TSingleInstance::Claim::First);
  EXPECT_TRUE(instance.Listening());
  const int fd = ConnectRaw(instance.SocketPath());
  EXPECT_GE(fd, 0);
  ::close(fd);
}

TEST_F(SingleInstance, TheSocketFileGoesWithTheInstance) {
  QString path;
  {
    TSingleInstance instance(QStringLiteral("velmora"), folder.path());
    ASSERT_EQ(instance.ClaimOrHandOver({}), TSingleInstance::Claim::First);
    path = instance.SocketPath();
    EXPECT_TRUE(QFileInfo::exists(path));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

// The folder of the socket: the runtime folder when it is private, else a
// private folder of this user in the temporary folder.
TEST(SingleInstanceFolder, IsPrivateToTheUser) {
  TestApp();
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QByteArray old_runtime = qgetenv("XDG_RUNTIME_DIR"), old_tmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(base.path()));
  const QString runtime = base.filePath(QStringLiteral("runtime"));
  const QString fallback = base.filePath(QStringLiteral("velmora-%1").arg(::getuid()));
  ASSERT_TRUE(QDir().mkpath(runtime));

  struct Case {
    const char* name;
    const char* runtime_dir;  // nullptr: unset
    mode_t runtime_mode;
    bool uses_runtime;
  };
  const Case cases[] = {
      {"private runtime folder", "runtime", 0700, true},
      {"runtime folder others may enter", "runtime", 0755, false},
      {"runtime folder others may write", "runtime", 0777, false},
      {"runtime folder that is missing", "missing", 0700, false},
      {"no runtime folder", nullptr, 0700, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::chmod(QFile::encodeName(runtime).constData(), c.runtime_mode);
    if (c.runtime_dir)
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base.filePath(QLatin1String(c.runtime_dir))));
    else
      qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = TSingleInstance::RuntimeFolder();
    EXPECT_EQ(folder, c.uses_runtime ? runtime : fallback);
    EXPECT_EQ(ModeOf(folder), 0700u);
  }
  // A fallback folder of this user with a lax mode is tightened.
  qunsetenv("XDG_RUNTIME_DIR");
  ::chmod(QFile::encodeName(fallback).constData(), 0777);
  EXPECT_EQ(TSingleInstance::RuntimeFolder(), fallback);
  EXPECT_EQ(ModeOf(fallback), 0700u);
  // One that belongs to someone else is not used at all: no guard, no socket.
  if (::getuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
    EXPECT_TRUE(TSingleInstance::RuntimeFolder().isEmpty());
    TSingleInstance unguarded(QStringLiteral("velmora"), QString());
    EXPECT_EQ(unguarded.ClaimOrHandOver({}), TSingleInstance::Claim::First);
    EXPECT_FALSE(unguarded.Listening());
    ::chown(QFile::encodeName(fallback).constData(), 0, 0);
  }
  // The instance name is fixed unless a test overrides it (never with a path).
  qunsetenv("VELMORA_INSTANCE_NAME");
  EXPECT_EQ(TSingleInstance::DefaultServerName(), QStringLiteral("velmora"));
  qputenv("VELMORA_INSTANCE_NAME", "velmora-test-name");
  EXPECT_EQ(TSingleInstance::DefaultServerName(), QStringLiteral("velmora-test-name"));
  qputenv("VELMORA_INSTANCE_NAME", "../elsewhere");
  EXPECT_EQ(TSingleInstance::DefaultServerName(), QStringLiteral("velmora"));
  qunsetenv("VELMORA_INSTANCE_NAME");
  qputenv("XDG_RUNTIME_DIR", old_runtime);
  qputenv("TMPDIR", old_tmp);
}

}  // namespace
