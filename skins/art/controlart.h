#pragma once
// Draws the controls of a skin: push buttons, check boxes and the slider's
// channel and thumb, each in its up and down form. A button is drawn over the
// piece of window background it will cover, so its soft edges melt into the
// window; the thumb moves, so it keeps the key colour around its shape.

#include <QImage>
#include <QSize>
#include <QStringList>

class CLook;
class QPainter;

class CControlArt {
 public:
  explicit CControlArt(const CLook& look) : look_(look) {}

  // drawing: width, height, shape (circle, pill, rounded, link, check), content
  // ("play", "text:OK", "speaker/muted" for a check box that changes glyph,
  // or a check box's label).
  QImage Button(const QImage& backdrop, const QStringList& drawing, bool down) const;
  // The channel, empty or (active) filled, over its backdrop.
  QImage Channel(const QImage& backdrop, bool active) const;
  // The thumb with the key colour around it.
  QImage Thumb(const QSize& size, bool active) const;

 private:
  void FillShape(QPainter& painter, const QRectF& box, const QString& shape, bool down) const;
  void DrawContent(QPainter& painter, const QRectF& box, const QString& content, bool down) const;
  void DrawCheckBox(QPainter& painter, const QRectF& box, const QString& label, bool down) const;
  void DrawLink(QPainter& painter, const QRectF& box, const QString& label, bool down) const;

  const CLook& look_;
};
