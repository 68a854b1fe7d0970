/*
 * Reads, masks and paints skin bitmaps, and places windows on screens. PaintBitmapFile and
 * PaintBitmapResource read an image and hand it to PaintBitmap, which first keys it through
 * KeyedImage on a translucent window. CreateMaskBitmap and DrawMasked are a pair: the first
 * blackens key pixels and builds the mask, the second ANDs that mask onto a raster target and ORs
 * the image over it. KeepOnScreen, ClampToScreen and PlaceFromSettings all end in the same clamp
 * against the screen showing most of the window.
 */
#include "bitmaphelpers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "globals.h"
#include "resources.h"
#include "skinbitmap.h"

bool PaintBitmap(QWidget* window, const QImage& image) {
  QPainter painter(window);
  if (image.isNull()) return false;
  // The windows take their background's size, so this is one to one, but
  // for the screen's scale: a skin is pixel art, doubled pixel for pixel on
  // a high-density screen, never blurred.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // A window that makes its own holes (on Wayland) shows the key colour as
  // nothing at all.
  bool ownHoles = window->testAttribute(Qt::WA_TranslucentBackground);
  // Only a translucent window gets the keyed copy; an opaque one draws the key colour as it is.
  painter.drawImage(window->rect(), ownHoles ? KeyedImage(image, kKeyColor) : image);
  return true;
}

// The path is relative to the process's current folder, and the skin name is joined as it is, so
// `file` supplies the separator.
QString SkinFilePath(const char* file) { return QString::fromLocal8Bit("./Skins/" + g_strSkinName + file); }

bool GetBitmapFileSize(const QString& path, int* width, int* height) {
  QImage image = CSkinBitmap::Read(path);
  if (image.isNull()) return false;
  *width = image.width();
  *height = image.height();
  return true;
}

bool PaintBitmapFile(QWidget* window, const QString& path) {
  if (!window || path.isEmpty()) return false;
  return PaintBitmap(window, CSkinBitmap::Read(path));
}

bool PaintBitmapResource(QWidget* window, int resourceId) {
  if (!window) return false;
  // Only the low 16 bits of the id are passed on.
  return PaintBitmap(window, CResources::Bitmap(resourceId & 0xFFFF));
}

bool CreateMaskBitmap(QImage* image, QImage* mask, COLORREF key, int x, int y) {
  if (!image || image->isNull() || !mask) return false;
  *image = image->convertToFormat(QImage::Format_RGB32);
  QRgb keyRgb = key == kKeyFromPixel ? image->pixel(x, y) : CSkinLayout::ToQColor(key).rgb();
  *mask = QImage(image->size(), QImage::Format_Mono);
  mask->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mask->fill(0);
  for (int row = 0; row < image->height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image->scanLine(row));
    for (int col = 0; col < image->width(); ++col) {
      // Alpha is forced to 255 on both sides, so only the colour decides; a match turns white
      // (index 1) in the mask and black in the image.
      if (qRgb(qRed(line[col]), qGreen(line[col]), qBlue(line[col])) != (keyRgb | 0xFF000000)) continue;
      mask->setPixel(col, row, 1);
      line[col] = qRgb(0, 0, 0);
    }
  }
  return true;
}

void DrawMasked(QPainter& target, int x, int y, int width, int height, const QImage& source, int sx, int sy,
                const QImage& mask, bool transparent) {
  QRect to(x, y, width, height), from(sx, sy, width, height);
  QPainter::CompositionMode mode = target.compositionMode();
  if (transparent) {
    target.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    // AND with the mask: black clears the target, white keeps it; the OR of the source then fills
    // the cleared pixels, while its black key pixels leave the kept ones unchanged.
    target.drawImage(to, mask.convertToFormat(QImage::Format_RGB32), from);
    target.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  } else {
    // Opaque: the source replaces the target, alpha included.
    target.setCompositionMode(QPainter::CompositionMode_Source);
  }
  target.drawImage(to, source, from);
  target.setCompositionMode(mode);
}

namespace {

// The screen with the largest share of `window`; null when none shows any of it.
QScreen* ScreenShowing(const QRect& window) {
  QScreen* best = nullptr;
  qint64 most = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    QRect common = screen->geometry() & window;
    qint64 shown = static_cast<qint64>(common.width()) * common.height();
    // Strictly greater: on a tie the screen listed first wins, and a window no screen shows leaves
    // best null.
    if (shown > most) most = shown, best = screen;
  }
  return best;
}

// The far edge first, then the near one: a window larger than the screen
// ends at the near edge.
int Within(int at, int length, int start, int room) { return std::max(start, std::min(at, start + room - length)); }

}  // namespace

QPoint KeepOnScreen(QPoint at, QSize size) {
  QScreen* screen = ScreenShowing(QRect(at, size));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return at;
  const QRect area = screen->geometry();
  // Example: x 1900, width 200 on a screen spanning 0..1920 gives min(1900, 1720) = 1720; width
  // 2000 gives min(1900, -80) = -80, raised to 0.
  return {Within(at.x(), size.width(), area.x(), area.width()), Within(at.y(), size.height(), area.y(), area.height())};
}

void ClampToScreen(int x, int y, int* xOut, int* yOut, int width, int height) {
  QPoint at = KeepOnScreen(QPoint(x, y), QSize(width, height));
  *xOut = at.x();
  *yOut = at.y();
}

QPoint PlaceFromSettings(QPoint stored, QSize size, QPoint fallback) {
  return KeepOnScreen(ScreenShowing(QRect(stored, size)) ? stored : fallback, size);
}

QImage KeyedImage(const QImage& image, COLORREF key) {
  if (image.isNull()) return image;
  QRgb keyRgb = CSkinLayout::ToQColor(key).rgb();
  QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < keyed.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((line[x] | 0xFF000000) == keyRgb && qAlpha(line[x]) == 255) line[x] = 0;
  }
  return keyed;
}
