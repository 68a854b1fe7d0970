#pragma once
// Tobri, the station's little bird with headphones: the popping character
// (big and small) and the frames of its dance.

#include <QImage>
#include <QSize>

class CLook;
class QPainter;

class CMascotArt {
 public:
  explicit CMascotArt(const CLook& look) : look_(look) {}

  // The character alone, the key colour around it; its edges blend into `matte`.
  QImage Character(int size, const QColor& matte) const;
  // The character with alpha, for drawing onto other art.
  QImage Figure(const QSize& size) const;
  // Frame `frame` (0-based) of `frames`, over the area's backdrop.
  QImage Frame(const QImage& backdrop, int frame, int frames) const;

 private:
  // The bird in a 100 x 100 box, leaning by `tilt` degrees, beak open or shut.
  void DrawBird(QPainter& painter, double tilt, bool singing) const;
  void DrawNote(QPainter& painter, const QPointF& at, double size, int alpha) const;

  const CLook& look_;
};
