#include "end_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The pipe's ends: the handler writes into [0], the event loop reads [1].
int g_pipe[2] = {-1, -1};

extern "C" void OnEndSignal(int signal_number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  // A full pipe means an earlier signal is still unread: nothing is lost.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
  errno = saved;
}

}  // namespace

TEndSignals::TEndSignals(QObject* parent) : QObject(parent) {
  if (g_pipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TEndSignals::ReadPipe);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : kSignals) ::sigaction(signal_number, &action, nullptr);
}

TEndSignals::~TEndSignals() {
  if (!notifier_) return;
  // Back to the default actions: a signal during the rest of the shutdown
  // ends the process at once.
  for (int signal_number : kSignals) std::signal(signal_number, SIG_DFL);
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TEndSignals::ReadPipe() {
  unsigned char byte = 0;
  while (::read(g_pipe[1], &byte, 1) == 1) {
    if (!received_) received_ = byte;
    emit endRequested(byte);
  }
}

void TEndSignals::EndBySignal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal_number);
  // Not reached for the three signals; exit as the shell reports them.
  std::_Exit(128 + signal_number);
}
