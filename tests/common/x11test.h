#pragma once
// The base of a test program that needs real windows: a private X server
// (Xvfb) for the whole program and the program's application on it, with
// the mouse driven by xdotool. Such a program is a test binary of its own,
// since its application must use that display.
#include <QApplication>
#include <QPoint>
#include <QProcess>
#include <cstdlib>

#include <gtest/gtest.h>

#include "qtwait.h"
#include "xserver.h"

class CX11Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new CXServer;
    if (!server_->Running()) return;
    setenv("DISPLAY", server_->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char arg0[] = "x11-tests";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete qApp;
    delete server_;
    server_ = nullptr;
  }
  static bool ServerRunning() { return server_ && server_->Running(); }
  // Lets the X server and the windows catch up.
  static void Settle(int ms = 300) {
    ProcessEventsUntil([] { return false; }, ms);
  }
  // As a person does it: the pointer moves there and the button is pressed.
  static void ClickAt(QPoint at) {
    QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    Settle();
  }

 private:
  static inline CXServer* server_ = nullptr;
};
