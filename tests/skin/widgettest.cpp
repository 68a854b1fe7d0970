/*
 * Implements the widget test helpers: the shared application, a parent filled with one colour that
 * delivers posted messages on request, one-paint rendering into an image, and solid BMP test
 * images.
 */
#include "widgettest.h"

#include <QPainter>

#include "qtapp.h"

void TestApp() { EnsureQtApp(); }

CRecordingWindow::CRecordingWindow(const QColor& fill) : fill_(fill) { resize(400, 200); }

void CRecordingWindow::Pump() { QCoreApplication::processEvents(); }

void CRecordingWindow::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), fill_); }

QImage RenderOnce(QWidget* window) {
  QImage image(window->size(), QImage::Format_RGB32);
  // Black shows wherever nothing paints, so a gap is not taken for a test colour.
  image.fill(Qt::black);
  window->render(&image);
  return image;
}

QImage SolidImage(int width, int height, const QColor& fill, int border) {
  QImage image(width, height, QImage::Format_RGB32);
  // Pure blue first, then the fill inside the border; with border 0 the fill covers the whole
  // image.
  image.fill(qRgb(0, 0, 255));
  QPainter(&image).fillRect(border, border, width - 2 * border, height - 2 * border, fill);
  return image;
}

QString SaveBitmap(const std::string& folder, const char* name, const QImage& image) {
  QString path = QString::fromStdString(folder) + "/" + name;
  image.save(path, "BMP");
  return path;
}
