#pragma once
// One QApplication for a whole test program, made on first use.

#include <QApplication>

inline QApplication* TestApp() {
  static int argc = 1;
  static char name[] = "velmora_shell_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app;
}
