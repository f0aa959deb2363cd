// Velmora: one Chinese character, large, as artwork.

#include <QApplication>
#include <QLoggingCategory>
#include <memory>

#include "main_window.h"
#include "single_instance.h"
#include "skin.h"
#include "splash.h"

Q_LOGGING_CATEGORY(lcStart, "velmora.start", QtWarningMsg)

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));

  // One instance per user: a second start hands its command line over and
  // ends before showing anything.
  TSingleInstance instance(TSingleInstance::DefaultServerName());
  if (!instance.Claim(QApplication::arguments())) return 0;

  ApplySkin(app);

  auto splash = std::make_unique<TfrmSplash>();
  splash->PrepareAsStartUp();
  splash->show();
  QApplication::processEvents();

  TfrmTavix window;
  // The running instance ignores the command line it is handed; it only comes to the front.
  QObject::connect(&instance, &TSingleInstance::activationRequested, &window, [&window] { window.BringToFront(); });

  splash->hide();
  splash.reset();

  window.show();
  qCDebug(lcStart) << "main window shown";
  return QApplication::exec();
}
