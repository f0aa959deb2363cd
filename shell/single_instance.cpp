#include "single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcInstance, "velmora.instance", QtWarningMsg)

namespace {

constexpr int kLockTimeoutMs = 5000;
// How long a start waits for the running instance: to be accepted (its
// backlog may be full while it serves others) and to be answered.
constexpr int kHandOverTimeoutMs = 8000;
// Out of file handles: the listener pauses this long, then accepts again.
constexpr int kAcceptPauseMs = 200;
constexpr int kBacklog = 16;

// The hand-over message: a tag line, the number of arguments and a line
// feed, then the arguments in UTF-8, each ended by a zero byte. The running
// instance answers kAnswer once it has the whole message. A peer that sends
// more than kMaxMessage bytes or anything else is dropped.
constexpr char kMessageTag[] = "velmora-start\n";
constexpr char kAnswer[] = "ok\n";
constexpr qsizetype kMaxMessage = 1 << 20;
constexpr qsizetype kMaxArguments = 4096;

QByteArray EncodeArguments(const QStringList& arguments) {
  QByteArray message(kMessageTag);
  message += QByteArray::number(arguments.size()) + '\n';
  for (const QString& argument : arguments) {
    message += argument.toUtf8().replace('\0', QByteArray());
    message += '\0';
  }
  return message;
}

// The arguments once the message is complete; nothing while it is not yet.
// Sets bad for anything that can never become a message.
std::optional<QStringList> DecodeArguments(const QByteArray& message, bool& bad) {
  const qsizetype tag = qsizetype(sizeof kMessageTag) - 1;
  if (!QByteArray(kMessageTag).startsWith(message.left(tag))) {
    bad = true;
    return std::nullopt;
  }
  const qsizetype count_end = message.indexOf('\n', tag);
  if (count_end < 0) {
    if (message.size() > tag + 8) bad = true;
    return std::nullopt;
  }
  bool ok = false;
  const qsizetype count = message.mid(tag, count_end - tag).toLongLong(&ok);
  if (!ok || count < 0 || count > kMaxArguments) {
    bad = true;
    return std::nullopt;
  }
  QStringList arguments;
  qsizetype start = count_end + 1;
  while (arguments.size() < count) {
    const qsizetype end = message.indexOf('\0', start);
    if (end < 0) return std::nullopt;
    arguments << QString::fromUtf8(message.constData() + start, end - start);
    start = end + 1;
  }
  if (start != message.size()) {
    bad = true;
    return std::nullopt;
  }
  return arguments;
}

// A folder of this user that nobody else may enter, not reached through a link.
bool IsPrivateFolder(const QByteArray& path) {
  struct stat info {};
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

bool FillAddress(const QString& path, sockaddr_un& address) {
  const QByteArray native = QFile::encodeName(path);
  if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof(address.sun_path)) return false;
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
  return true;
}

class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  ~TFd() { Reset(); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

enum class Connect { Connected, NoInstance, Busy };

// Connects to the socket at path, waiting while its backlog is full.
Connect ConnectToRunning(const QString& path, TFd& fd, QDeadlineTimer deadline) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return Connect::NoInstance;
  // Only a socket of this user is a Velmora of this user.
  struct stat info {};
  const QByteArray native = QFile::encodeName(path);
  if (::lstat(native.constData(), &info) != 0) return Connect::NoInstance;
  if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) {
    ::unlink(native.constData());
    return Connect::NoInstance;
  }
  for (;;) {
    fd.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0) return Connect::NoInstance;
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return Connect::Connected;
    if (errno != EAGAIN && errno != EINTR) return Connect::NoInstance;
    if (deadline.hasExpired()) return Connect::Busy;
    QThread::msleep(20);
  }
}

// Writes all of data and waits for the answer, both within the deadline.
bool HandOver(int fd, const QByteArray& data, QDeadlineTimer deadline) {
  qsizetype sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.constData() + sent, static_cast<size_t>(data.size() - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (deadline.hasExpired()) return false;
    pollfd wait{fd, POLLOUT, 0};
    ::poll(&wait, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
  }
  QByteArray answer;
  while (!answer.contains('\n')) {
    pollfd wait{fd, POLLIN, 0};
    if (deadline.hasExpired()) return false;
    if (::poll(&wait, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100))) <= 0) continue;
    char buffer[16];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    answer.append(buffer, n);
  }
  return answer == kAnswer;
}

}  // namespace

// ------------------------------------------------------------------ server

// The listening socket and its peers, served from the event loop.
class TSingleInstance::Server : public QObject {
 public:
  Server(TSingleInstance& owner, int listener, QByteArray path, ino_t inode)
      : owner_(owner), listener_(listener), path_(std::move(path)), inode_(inode) {
    notifier_ = new QSocketNotifier(listener_.Get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &Server::Accept);
    resume_ = new QTimer(this);
    resume_->setSingleShot(true);
    connect(resume_, &QTimer::timeout, this, [this] {
      notifier_->setEnabled(true);
      Accept();
    });
  }

  ~Server() override {
    peers_.clear();
    // The socket file goes only if it is still the one this server made.
    struct stat info {};
    if (::lstat(path_.constData(), &info) == 0 && info.st_ino == inode_) ::unlink(path_.constData());
  }

  int Connections() const { return static_cast<int>(peers_.size()); }

 private:
  struct Peer {
    TFd fd;
    QByteArray buffer;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> deadline;
  };

  void Accept() {
    while (Connections() < kMaxConnections) {
      const int fd = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        AddPeer(fd);
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of handles: the waiting peers stay in the backlog, and the
        // listener tries again shortly instead of giving up.
        qCWarning(lcInstance) << "cannot accept a connection:" << std::strerror(errno);
        notifier_->setEnabled(false);
        resume_->start(kAcceptPauseMs);
      }
      return;
    }
    // Full: the next peer waits in the backlog until one of these ends.
    notifier_->setEnabled(false);
  }

  void AddPeer(int fd) {
    auto peer = std::make_unique<Peer>();
    peer->fd.Reset(fd);
    peer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(peer->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
    peer->deadline = std::make_unique<QTimer>();
    peer->deadline->setSingleShot(true);
    connect(peer->deadline.get(), &QTimer::timeout, this, [this, fd] {
      qCDebug(lcInstance) << "dropped a connection that sent no complete message in time";
      Drop(fd);
    });
    peer->deadline->start(kReadTimeoutMs);
    peers_[fd] = std::move(peer);
  }

  void Read(int fd) {
    auto it = peers_.find(fd);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        peer.buffer.append(buffer, n);
        if (peer.buffer.size() > kMaxMessage) return Drop(fd);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      // The peer is gone (or failed) before its message was whole.
      return Drop(fd);
    }
    bool bad = false;
    const std::optional<QStringList> arguments = DecodeArguments(peer.buffer, bad);
    if (bad) return Drop(fd);
    if (!arguments) return;
    // The answer fits any socket buffer; a peer gone meanwhile is no error.
    ::send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    Drop(fd);
    qCDebug(lcInstance) << "activation requested with" << *arguments;
    emit owner_.activationRequested(*arguments);
  }

  void Drop(int fd) {
    auto it = peers_.find(fd);
    if (it == peers_.end()) return;
    // Deleted later: this may run inside the peer's own notifier or timer.
    it->second->notifier->setEnabled(false);
    it->second->notifier.release()->deleteLater();
    it->second->deadline->stop();
    it->second->deadline.release()->deleteLater();
    peers_.erase(it);
    if (!resume_->isActive()) notifier_->setEnabled(true);
  }

  TSingleInstance& owner_;
  TFd listener_;
  QByteArray path_;
  ino_t inode_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* resume_ = nullptr;
  std::map<int, std::unique_ptr<Peer>> peers_;
};

// ---------------------------------------------------------------- instance

QString TSingleInstance::RuntimeFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return QFile::decodeName(runtime);
  const QString fallback = QDir::tempPath() + QStringLiteral("/velmora-%1").arg(static_cast<qulonglong>(::getuid()));
  const QByteArray native = QFile::encodeName(fallback);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return QString();
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
    qCWarning(lcInstance) << fallback << "belongs to someone else; running without the single-instance guard";
    return QString();
  }
  if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) return QString();
  return IsPrivateFolder(native) ? fallback : QString();
}

QString TSingleInstance::DefaultServerName() {
  const QString overridden = qEnvironmentVariable("VELMORA_INSTANCE_NAME");
  if (!overridden.isEmpty() && !overridden.contains(QLatin1Char('/'))) return overridden;
  return QStringLiteral("velmora");
}

TSingleInstance::TSingleInstance(QString server_name, QString folder, QObject* parent)
    : QObject(parent), server_name_(std::move(server_name)), folder_(std::move(folder)) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::SocketPath() const {
  return folder_.isEmpty() ? QString() : folder_ + QLatin1Char('/') + server_name_;
}

bool TSingleInstance::Listening() const { return server_ != nullptr; }

int TSingleInstance::Connections() const { return server_ ? server_->Connections() : 0; }

TSingleInstance::Claim TSingleInstance::ClaimOrHandOver(const QStringList& arguments) {
  if (folder_.isEmpty()) return Claim::First;
  // Two starts at the same moment must not both take over (or remove) the
  // socket: the check-and-listen runs under a lock file. A lock left by a
  // crashed process is taken over by QLockFile.
  QLockFile lock(SocketPath() + QStringLiteral(".lock"));
  lock.setStaleLockTime(0);
  const bool locked = lock.tryLock(kLockTimeoutMs);
  if (!locked) qCWarning(lcInstance) << "cannot lock" << lock.fileName();

  const QDeadlineTimer deadline(kHandOverTimeoutMs);
  TFd fd;
  switch (ConnectToRunning(SocketPath(), fd, deadline)) {
    case Connect::Connected:
      if (HandOver(fd.Get(), EncodeArguments(arguments), deadline)) {
        qCDebug(lcInstance) << "handed over to the running instance";
        return Claim::HandedOver;
      }
      qCWarning(lcInstance) << "the running instance did not answer";
      return Claim::NoAnswer;
    case Connect::Busy:
      qCWarning(lcInstance) << "the running instance did not accept the connection";
      return Claim::NoAnswer;
    case Connect::NoInstance:
      break;
  }

  // Nobody answered: whatever holds the name is left over from a crashed
  // instance.
  const QByteArray path = QFile::encodeName(SocketPath());
  ::unlink(path.constData());
  sockaddr_un address;
  TFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  struct stat info {};
  if (!FillAddress(SocketPath(), address) || listener.Get() < 0 ||
      ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.constData(), 0600) != 0 || ::listen(listener.Get(), kBacklog) != 0 ||
      ::lstat(path.constData(), &info) != 0) {
    // Running unguarded beats not running at all.
    qCWarning(lcInstance) << "cannot listen on" << SocketPath() << std::strerror(errno);
    return Claim::First;
  }
  server_ = std::make_unique<Server>(*this, listener.Release(), path, info.st_ino);
  qCDebug(lcInstance) << "listening on" << SocketPath();
  return Claim::First;
}
