#include "single_instance.h"

#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <memory>

Q_LOGGING_CATEGORY(lcInstance, "velmora.instance", QtWarningMsg)

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 3000;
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
  QByteArray message;
  {
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << arguments;
  }
  socket.write(message);
  socket.waitForBytesWritten(kWriteTimeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWriteTimeoutMs);
  qCDebug(lcInstance) << "handed over to the running instance";
  return true;
}

void TSingleInstance::AcceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      QDataStream in(buffer.get(), QIODevice::ReadOnly);
      in.setVersion(QDataStream::Qt_6_0);
      QStringList arguments;
      in >> arguments;
      const bool complete = in.status() == QDataStream::Ok;
      socket->deleteLater();
      // Whatever else connected (a half message, a probe) is not a start.
      if (!complete) return;
      qCDebug(lcInstance) << "activation requested with" << arguments;
      emit activationRequested(arguments);
    });
  }
}
