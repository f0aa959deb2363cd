#include "single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcInstance, "velmora.instance", QtWarningMsg)

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 3000;

// The hand-over message: a tag line, then the arguments in UTF-8, each ended
// by a zero byte. Anything else that connects is not a start, and a peer
// that sends more than kMaxMessage bytes is dropped unread.
constexpr char kMessageTag[] = "velmora-start\n";
constexpr qsizetype kMaxMessage = 1 << 20;

QByteArray EncodeArguments(const QStringList& arguments) {
  QByteArray message(kMessageTag);
  for (const QString& argument : arguments) {
    message += argument.toUtf8().replace('\0', QByteArray());
    message += '\0';
  }
  return message;
}

// The arguments of a complete message; nothing for anything else.
std::optional<QStringList> DecodeArguments(const QByteArray& message) {
  if (!message.startsWith(kMessageTag)) return std::nullopt;
  QByteArray rest = message.mid(qsizetype(sizeof kMessageTag) - 1);
  if (!rest.isEmpty() && !rest.endsWith('\0')) return std::nullopt;
  QStringList arguments;
  qsizetype start = 0;
  while (start < rest.size()) {
    const qsizetype end = rest.indexOf('\0', start);
    arguments << QString::fromUtf8(rest.constData() + start, end - start);
    start = end + 1;
  }
  return arguments;
}
}  // namespace

QString TSingleInstance::DefaultServerName() {
  const QString overridden = qEnvironmentVariable("VELMORA_INSTANCE_NAME");
  if (!overridden.isEmpty()) return overridden;
  return QStringLiteral("velmora-%1").arg(static_cast<qulonglong>(getuid()));
}

TSingleInstance::TSingleInstance(QString server_name, QObject* parent)
    : QObject(parent), server_name_(std::move(server_name)) {}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Claim(const QStringList& arguments) {
  // Two starts at the same moment must not both take over (or remove) the
  // socket: the check-and-listen runs under a lock file. A lock left by a
  // crashed process is taken over by QLockFile.
  QLockFile lock(QDir::tempPath() + QLatin1Char('/') + server_name_ + QStringLiteral(".lock"));
  lock.setStaleLockTime(0);
  const bool locked = lock.tryLock(5000);

  if (SendToRunning(arguments)) return false;

  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(server_name_)) {
    // Nobody answered, so whatever holds the name is left over from a
    // crashed instance.
    QLocalServer::removeServer(server_name_);
    if (!server_->listen(server_name_)) {
      // Running unguarded beats not running at all.
      qCWarning(lcInstance) << "cannot listen on" << server_name_ << server_->errorString();
      if (locked) lock.unlock();
      return true;
    }
  }
  connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnections);
  qCDebug(lcInstance) << "listening on" << server_->fullServerName();
  return true;
}

bool TSingleInstance::SendToRunning(const QStringList& arguments) {
  QLocalSocket socket;
  socket.connectToServer(server_name_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(EncodeArguments(arguments));
  socket.waitForBytesWritten(kWriteTimeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWriteTimeoutMs);
  qCDebug(lcInstance) << "handed over to the running instance";
  return true;
}

void TSingleInstance::AcceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    auto append = [socket, buffer] {
      buffer->append(socket->readAll());
      if (buffer->size() > kMaxMessage) {
        buffer->clear();
        socket->abort();
      }
    };
    connect(socket, &QLocalSocket::readyRead, socket, append);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer, append] {
      append();
      const std::optional<QStringList> arguments = DecodeArguments(*buffer);
      socket->deleteLater();
      // Whatever else connected (a half message, a probe) is not a start.
      if (!arguments) return;
      qCDebug(lcInstance) << "activation requested with" << *arguments;
      emit activationRequested(*arguments);
    });
  }
}
