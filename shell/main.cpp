// Velmora: one Chinese character, large, as artwork.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app_icon.h"
#include "app_settings.h"
#include "command_line.h"
#include "end_signals.h"
#include "main_window.h"
#include "program_files.h"
#include "run_folder.h"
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

// The program with its window. Sets ending_signal when a signal ended it;
// everything (window, temporary folder, socket) is cleaned up on return.
int Run(int argc, char* argv[], const TCommandLine& line, const QElapsedTimer& since_main, int& ending_signal) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  QApplication::setWindowIcon(AppIcon());

  // Files named relative to the folder of this start, which a running
  // window (started elsewhere) does not know.
  QStringList files;
  for (const std::string& file : line.files) files << QFileInfo(QString::fromLocal8Bit(file)).absoluteFilePath();

  // One instance per user: a second start hands its files over and ends
  // before showing anything.
  TSingleInstance instance(TSingleInstance::DefaultServerName());
  switch (instance.ClaimOrHandOver(files)) {
    case TSingleInstance::Claim::HandedOver:
      return kExitOk;
    case TSingleInstance::Claim::NoAnswer:
      std::fprintf(stderr, "velmora: a Velmora window is running but does not answer\n");
      return kExitFailure;
    case TSingleInstance::Claim::First:
      break;
  }

  TEndSignals end_signals;
  TRunFolder run_folder;
  // The look the user chose last time (the desktop's own at first).
  ApplyTheme(StoredTheme());

  auto splash = std::make_unique<TfrmSplash>();
  splash->PrepareAsStartUp();
  splash->show();
  QApplication::processEvents();

  // Making the window starts the script host and runs the scripts; when
  // that fails the error has been shown and the program ends.
  TfrmTavixOptions options;
  options.tempFolder = run_folder.Path().toStdString();
  TfrmTavix window(nullptr, options);
  if (!window.Started()) return kExitFailure;
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(&window, &TfrmTavix::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(&instance, &TSingleInstance::activationRequested, &window,
                   [&window](const QStringList& handed) { window.OpenHandedOver(handed); });
  QObject::connect(&end_signals, &TEndSignals::endRequested, &window, [&window] { window.EndWithoutAsking(); });

  splash->hide();
  splash.reset();

  StartupReporter reporter(since_main);
  if (qEnvironmentVariableIsSet("VELMORA_REPORT_STARTUP")) window.installEventFilter(&reporter);
  window.show();
  qCDebug(lcStart) << "main window shown";
  // What the program does without, said once: a damaged or missing data
  // file, a settings folder it cannot write.
  QStringList notes = DataFileProblems(ProgramDataFolder());
  if (QString problem; !AppSettingsWritable(&problem)) notes << problem;
  for (const QString& note : notes) std::fprintf(stderr, "velmora: %s\n", note.toLocal8Bit().constData());
  if (!notes.isEmpty()) window.statusBar()->showMessage(notes.join(QLatin1Char(' ')));
  // Once the window is up: the recovery copy of a crashed run, then the
  // files of the command line.
  QTimer::singleShot(0, &window, [&window, files] { window.StartDocument(files); });
  const int code = QApplication::exec();
  ending_signal = end_signals.Received();
  return code;
}

}  // namespace

int main(int argc, char* argv[]) {
  QElapsedTimer since_main;
  since_main.start();
  // Read before the application object: --help and --version need no display.
  const TCommandLine line = ParseCommandLine(argc, argv);
  switch (line.action) {
    case TCommandLine::Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      return kExitOk;
    case TCommandLine::Action::Version:
      std::fputs(VersionText().c_str(), stdout);
      return kExitOk;
    case TCommandLine::Action::Misuse:
      std::fprintf(stderr, "velmora: %s\n%s", line.error.c_str(), UsageText().c_str());
      return kExitMisuse;
    case TCommandLine::Action::Run:
      break;
  }
  int ending_signal = 0;
  const int code = Run(argc, argv, line, since_main, ending_signal);
  if (ending_signal) TEndSignals::EndBySignal(ending_signal);
  return code;
}
