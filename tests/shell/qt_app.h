#pragma once
// One QApplication for a whole test program, made on first use. The
// program's settings, recovery copies and runtime files go to a folder of
// the test program's own, never to the user's.

#include <QApplication>
#include <QTemporaryDir>
#include <ostream>

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// The test program's home for the program's files; a child test process
// is handed its parent's (VELMORA_TEST_HOME).
inline const QString& TestHome() {
  static QTemporaryDir home;
  static const QString path =
      qEnvironmentVariableIsSet("VELMORA_TEST_HOME") ? qEnvironmentVariable("VELMORA_TEST_HOME") : home.path();
  return path;
}

inline QApplication* TestApp() {
  static int argc = 1;
  static char name[] = "velmora_shell_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    const QByteArray home = TestHome().toLocal8Bit();
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_STATE_HOME", home + "/state");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    return new QApplication(argc, argv);
  }();
  return app;
}
