// Velmora: one Chinese character, large, as artwork.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <cstdio>
#include <memory>

#include "main_window.h"
#include "single_instance.h"
#include "splash.h"
#include "theme.h"

Q_LOGGING_CATEGORY(lcStart, "velmora.start", QtWarningMsg)

namespace {

// With VELMORA_REPORT_STARTUP set, prints how long the start took when the
// main window is first painted (for the start-up benchmark).
class StartupReporter : public QObject {
 public:
  explicit StartupReporter(const QElapsedTimer& since_main) : since_main_(since_main) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !reported_) {
      reported_ = true;
      std::printf("velmora: main window shown %lld ms after main()\n", static_cast<long long>(since_main_.elapsed()));
      std::fflush(stdout);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const QElapsedTimer& since_main_;
  bool reported_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QElapsedTimer since_main;
  since_main.start();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));

  // One instance per user: a second start hands its command line over and
  // ends before showing anything.
  TSingleInstance instance(TSingleInstance::DefaultServerName());
  if (!instance.Claim(QApplication::arguments())) return 0;

  // The look the user chose last time (the desktop's own at first).
  ApplyTheme(StoredTheme());

  auto splash = std::make_unique<TfrmSplash>();
  splash->PrepareAsStartUp();
  splash->show();
  QApplication::processEvents();

  // Making the window starts the script host and runs the scripts; when
  // that fails the error has been shown and the program ends.
  TfrmTavix window;
  if (!window.Started()) return 1;
  // The running instance ignores the command line it is handed; it only comes to the front.
  QObject::connect(&instance, &TSingleInstance::activationRequested, &window, [&window] { window.BringToFront(); });

  splash->hide();
  splash.reset();

  StartupReporter reporter(since_main);
  if (qEnvironmentVariableIsSet("VELMORA_REPORT_STARTUP")) window.installEventFilter(&reporter);
  window.show();
  qCDebug(lcStart) << "main window shown";
  return QApplication::exec();
}
