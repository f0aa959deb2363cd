#pragma once
// SIGTERM, SIGINT and SIGHUP as events of the user-interface thread: the
// signal handler only writes the signal's number into a pipe, and the
// program ends from its event loop, as File > Exit ends it, without asking.

#include <QObject>

class QSocketNotifier;

class TEndSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers (once per process; a second object installs
  // nothing and never reports).
  explicit TEndSignals(QObject* parent = nullptr);
  ~TEndSignals() override;

  // The first signal received, or 0.
  int Received() const { return received_; }

  // Ends the process as the signal would have, after the program has
  // cleaned up: the default action is restored and the signal raised again,
  // so the parent sees how the program ended.
  [[noreturn]] static void EndBySignal(int signal_number);

 signals:
  // One of the signals arrived (reported once per arrival).
  void endRequested(int signal_number);

 private:
  void ReadPipe();

  QSocketNotifier* notifier_ = nullptr;
  int received_ = 0;
};
