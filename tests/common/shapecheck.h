#pragma once
// How well a skinned window's shape follows its background: the pixels whose
// place is wrong, a pure-blue one inside the shape or another one outside.
#include <QImage>
#include <QRegion>

inline int PixelsShapedWrongly(const QRegion& shape, const QImage& background) {
  int wrong = 0;
  for (int y = 0; y < background.height(); ++y)
    for (int x = 0; x < background.width(); ++x)
      wrong += shape.contains(QPoint(x, y)) == ((background.pixel(x, y) & 0xFFFFFF) == 0x0000FF);
  return wrong;
}
