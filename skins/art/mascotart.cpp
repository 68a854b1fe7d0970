/*
 * Paints the mascot bird with QPainter, using colours from the look, as a still image or as dance
 * frames. DrawBird draws in a fixed 100 x 100 design box, and each caller scales that box to its
 * target first. Figure keeps alpha; Character flattens Figure onto a matte. Frame composites a
 * tilting, bobbing bird and two fading notes over a backdrop, then flattens the result onto black.
 */
#include "mascotart.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "artfile.h"
#include "iconpainter.h"
#include "look.h"

namespace {
constexpr double kUnit = 100.0;  // the bird is designed in a 100 x 100 box
}

void CMascotArt::DrawBird(QPainter& painter, double tilt, bool singing) const {
  // The translate, rotate, translate sequence turns the bird about (50, 58) rather than the
  // origin; save and restore keep this from leaking to the caller.
  painter.save();
  painter.translate(50, 58);
  painter.rotate(tilt);
  painter.translate(-50, -58);
  QColor body = look_.Colour("mascot"), belly = look_.Colour("mascotBelly");
  QColor ink(30, 24, 40), phones = look_.Colour("phones");
  painter.setPen(Qt::NoPen);
  // Feet and tail first, so the body covers their roots.
  painter.setBrush(QColor(242, 148, 48));
  painter.drawEllipse(QRectF(33, 86, 14, 8));
  painter.drawEllipse(QRectF(53, 86, 14, 8));
  painter.setBrush(body.darker(125));
  painter.drawPolygon(QPolygonF({{82, 60}, {97, 50}, {92, 70}}));
  QRadialGradient shade(QPointF(40, 40), 60);
  shade.setColorAt(0, body.lighter(118));
  shade.setColorAt(1, body.darker(112));
  painter.setBrush(shade);
  painter.drawEllipse(QRectF(14, 22, 72, 68));
  painter.setBrush(belly);
  painter.drawEllipse(QRectF(30, 52, 40, 34));
  // Wing.
  painter.setBrush(body.darker(118));
  painter.drawEllipse(QRectF(66, 52, 18, 24));
  // Eyes.
  for (double x : {38.0, 60.0}) {
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(x, 46), 8.5, 9.5);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(x + 1.5, 47.5), 4.8, 5.5);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(x + 3, 45), 1.8, 1.8);
  }
  // Beak.
  painter.setBrush(QColor(250, 160, 40));
  painter.drawPolygon(QPolygonF({{43, 57}, {57, 57}, {50, singing ? 63.0 : 66.0}}));
  if (singing) painter.drawPolygon(QPolygonF({{44, 65}, {56, 65}, {50, 71}}));
  // Cheeks.
  painter.setBrush(QColor(255, 120, 140, 110));
  painter.drawEllipse(QPointF(27, 60), 5, 3.5);
  painter.drawEllipse(QPointF(73, 60), 5, 3.5);
  // Headphones over the crown.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap));
  // Qt arc angles are in sixteenths of a degree: this arc starts at 20° and spans 140°, up to
  // 160°, over the crown.
  painter.drawArc(QRectF(12, 10, 76, 70), 20 * 16, 140 * 16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(phones);
  painter.drawRoundedRect(QRectF(6, 34, 14, 24), 6, 6);
  painter.drawRoundedRect(QRectF(80, 34, 14, 24), 6, 6);
  painter.restore();
}

void CMascotArt::DrawNote(QPainter& painter, const QPointF& at, double size, int alpha) const {
  QColor colour = look_.Colour("accent");
  colour.setAlpha(alpha);
  CIconPainter::Draw(painter, QRectF(at, QSizeF(size, size)), EIcon::kNote, colour);
}

QImage CMascotArt::Figure(const QSize& size) const {
  QImage canvas = CArtFile::Canvas(size);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  // The scale maps the 100-unit design box onto the image, e.g. 56 px gives 0.56 per unit.
  painter.scale(size.width() / kUnit, size.height() / kUnit);
  DrawBird(painter, 0, false);
  return canvas;
}

QImage CMascotArt::Character(int size, const QColor& matte) const {
  return CArtFile::Flatten(Figure(QSize(size, size)), matte);
}

QImage CMascotArt::Frame(const QImage& backdrop, int frame, int frames) const {
  QImage canvas = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  // A frame index runs through one full cycle over `frames`. For example, with 8 frames, frame 2
  // gives phase π/2, a full lift and a tilt of 8°.
  double phase = 2 * M_PI * frame / std::max(1, frames);
  double side = std::min(canvas.width(), canvas.height()) * 0.8;
  // Taking abs() means the bird only ever rises, by up to 6% of its side.
  double bob = std::abs(std::sin(phase)) * side * 0.06;
  painter.save();
  painter.translate((canvas.width() - side) / 2, canvas.height() - side - bob);
  painter.scale(side / kUnit, side / kUnit);
  // The tilt swings between -8° and +8°, and the beak is open on odd frames.
  DrawBird(painter, std::sin(phase) * 8, frame % 2 == 1);
  painter.restore();
  // Two notes drift up and fade, half a cycle apart.
  for (int n = 0; n < 2; ++n) {
    // The second note runs half a cycle behind the first. As t goes from 0 to 1, a note climbs
    // from 45% to 5% of the height and its alpha falls from 255 to 0.
    double t = std::fmod(static_cast<double>(frame) / frames + n * 0.5, 1.0);
    QPointF at(canvas.width() * (n ? 0.68 : 0.08) + std::sin(t * 6) * 3, canvas.height() * (0.45 - 0.4 * t));
    DrawNote(painter, at, canvas.height() * 0.22, static_cast<int>(255 * (1 - t)));
  }
  // The painter must end before the canvas is flattened.
  painter.end();
  return CArtFile::Flatten(canvas, Qt::black);
}
