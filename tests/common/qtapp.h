#pragma once
// One application object for a whole test program, made on first use. It is
// a QApplication so that widget tests and plain ones can share a program.
#include <QApplication>

inline void EnsureQtApp() {
  static int argc = 1;
  static char arg0[] = "tobri-tests";
  static char* argv[] = {arg0, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}
