#pragma once
// Turns drawings into the files a skin or the program's resources hold.
//
// Drawings are made with alpha; a bitmap has none. Pixels that are mostly
// transparent become the key colour (pure blue), the rest are blended over a
// matte colour chosen to match what lies beneath them, so that smooth edges
// never carry a tint of the key. Pure blue and pure black are nudged off
// inside the shape: the first would be a hole, the second is how the slider
// recognises the pixels its masks have blackened.

#include <QColor>
#include <QImage>
#include <QString>

class CArtFile {
 public:
  static constexpr QRgb kKey = 0xFF0000FF;  // qRgb(0, 0, 255)
  // Below this alpha a pixel is outside the shape.
  static constexpr int kShapeAlpha = 96;

  // An opaque image: key colour outside the shape, the drawing inside.
  static QImage Flatten(const QImage& drawing, const QColor& matte);
  // A blank drawing surface with alpha.
  static QImage Canvas(int width, int height);
  static QImage Canvas(const QSize& size) { return Canvas(size.width(), size.height()); }

  // Writes a 24-bit BMP; false (with a message on stderr) on failure.
  static bool SaveBitmap(const QImage& image, const QString& path);
  // Writes text with every line ending in CR LF.
  static bool SaveCrLfText(const QString& text, const QString& path);
};
