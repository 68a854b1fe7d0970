#pragma once
// Shared set-up of the skin widget tests: one application for the program,
// a parent window that records the messages its controls post, and images
// written into a scratch folder.

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <string>

#include "messagerecorder.h"

// The program's one application object, made on first use and never
// destroyed, so nothing of Qt outlives it at exit.
void TestApp();

// Makes sure the application exists before any widget of a fixture.
struct TAppGuard {
  TAppGuard() { TestApp(); }
};

// A window that keeps every message its controls send or post to it, filled
// with one colour.
class CRecordingWindow : private TAppGuard, public CMessageRecorder<QWidget> {
 public:
  explicit CRecordingWindow(const QColor& fill = Qt::white);
  // Delivers the posted messages.
  void Pump();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

// What `window` shows after one paint of it and of its children, each through
// its own paint event, as the screen would show it. Look at the state of one
// moment with it once: every paint may depend on the paints before it.
QImage RenderOnce(QWidget* window);

// A solid image with an optional pure-blue border of `border` pixels.
QImage SolidImage(int width, int height, const QColor& fill, int border = 0);
// Saves `image` as a BMP under `folder` and returns its path.
QString SaveBitmap(const std::string& folder, const char* name, const QImage& image);
