/*
 * Turns alpha drawings into opaque bitmaps and writes skin files. Canvas gives the transparent
 * surface a drawing starts from. Flatten sends each pixel either to the key colour or through
 * Blend and AvoidReservedColours. SaveBitmap then stores the result as a 24-bit BMP.
 */
#include "artfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Mixes the unpremultiplied colour over the matte by alpha, rounding to nearest: alpha 128 and red
// 200 over a matte red of 0 gives (25600 + 127) / 255 = 100.
QRgb Blend(QRgb pixel, const QColor& matte) {
  int alpha = qAlpha(pixel);
  auto mix = [alpha](int over, int under) { return (over * alpha + under * (255 - alpha) + 127) / 255; };
  // The canvas is premultiplied: the colour channels already carry alpha.
  QRgb plain = qUnpremultiply(pixel);
  return qRgb(mix(qRed(plain), matte.red()), mix(qGreen(plain), matte.green()), mix(qBlue(plain), matte.blue()));
}

// Blend's result is opaque, so it can equal kKey exactly; a pixel whose colour bits are all zero
// becomes (1, 1, 1).
QRgb AvoidReservedColours(QRgb pixel) {
  if (pixel == CArtFile::kKey) return qRgb(0, 0, 254);
  if ((pixel & 0xFFFFFF) == 0) return qRgb(1, 1, 1);
  return pixel;
}

}  // namespace

QImage CArtFile::Canvas(int width, int height) {
  QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  return canvas;
}

QImage CArtFile::Flatten(const QImage& drawing, const QColor& matte) {
  QImage source = drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage flat(source.size(), QImage::Format_RGB32);
  for (int y = 0; y < source.height(); ++y) {
    auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(flat.scanLine(y));
    for (int x = 0; x < source.width(); ++x)
      out[x] = qAlpha(in[x]) < kShapeAlpha ? kKey : AvoidReservedColours(Blend(in[x], matte));
  }
  return flat;
}

bool CArtFile::SaveBitmap(const QImage& image, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

bool CArtFile::SaveCrLfText(const QString& text, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  QString normalised = text;
  // CR LF is first folded to LF so that existing pairs do not become CR CR LF; the result is true
  // only when every byte was written.
  normalised.replace("\r\n", "\n").replace("\n", "\r\n");
  return file.write(normalised.toUtf8()) == normalised.toUtf8().size();
}
