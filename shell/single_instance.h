#pragma once
// One running Velmora per user. The first instance listens on a Unix socket
// in the user's private runtime folder; a later start hands its files to it
// and ends. The listener serves at most kMaxConnections peers at once, drops
// a peer that has not sent a complete message within kReadTimeoutMs, and
// keeps listening when the process runs out of file handles.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxConnections = 16;
  static constexpr int kReadTimeoutMs = 2000;

  enum class Claim { First, HandedOver, NoAnswer };

  // The folder that holds the socket and its lock: XDG_RUNTIME_DIR when it
  // is a folder of this user that nobody else may enter, otherwise
  // "velmora-<uid>" in the temporary folder, made with mode 0700 (a lax mode
  // of this user's own folder is tightened). Empty when neither is safe:
  // the program then runs without the guard and talks to no socket.
  static QString RuntimeFolder();
  // "velmora", or VELMORA_INSTANCE_NAME when set (tests run their own
  // instances beside a developer's).
  static QString DefaultServerName();

  explicit TSingleInstance(QString server_name, QString folder = RuntimeFolder(), QObject* parent = nullptr);
  ~TSingleInstance() override;

  // First: no other instance answers and this one now listens (or runs
  // unguarded, see RuntimeFolder). HandedOver: the running instance took
  // the arguments; this process should end. NoAnswer: an instance holds the
  // socket but did not take them in time. A socket left by a crashed
  // instance is removed and taken over. Two starts at the same moment are
  // ordered by a lock file beside the socket.
  Claim ClaimOrHandOver(const QStringList& arguments);

  // The socket's path; empty without a safe folder.
  QString SocketPath() const;
  bool Listening() const;
  // Peers being served now.
  int Connections() const;

 signals:
  // Another start handed over its arguments.
  void activationRequested(const QStringList& arguments);

 private:
  class Server;
  QString server_name_;
  QString folder_;
  std::unique_ptr<Server> server_;
};
