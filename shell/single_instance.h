#pragma once
// One running Velmora per user. The first instance listens on a local
// socket; a later start hands its command line to it and ends.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  // "velmora-<uid>", or VELMORA_INSTANCE_NAME when set (tests run their own
  // instances beside a developer's).
  static QString DefaultServerName();

  explicit TSingleInstance(QString server_name, QObject* parent = nullptr);
  ~TSingleInstance() override;

  // True: no other instance runs and this one now listens. False: another
  // instance runs and has been sent arguments; this process should end.
  // A socket left behind by a crashed instance is removed and taken over.
  bool Claim(const QStringList& arguments);

  const QString& ServerName() const { return server_name_; }

 signals:
  // Another start handed over its command line.
  void activationRequested(const QStringList& arguments);

 private:
  bool SendToRunning(const QStringList& arguments);
  void AcceptConnections();

  QString server_name_;
  QLocalServer* server_ = nullptr;
};
