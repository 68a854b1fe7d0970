/*
 * Draws named glyphs with QPainter paths and primitives. FromName maps a name to an EIcon. Draw
 * sets up a transform so that every glyph is written on a 24-unit grid, then picks the glyph:
 * filled shapes use the brush with no pen, line shapes use a round-capped pen, and the larger
 * glyphs go to helpers. The helpers rely on that transform and on the pen or brush Draw has just
 * set, and they take the grid rectangle without reading it. Draw saves and restores the painter,
 * so the caller's pen, brush and transform survive.
 */
#include "iconpainter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <map>

namespace {

// Glyphs are designed on a 24-unit grid and scaled into their box.
constexpr double kGrid = 24.0;

// The width is in grid units and scales with the glyph: 2.0 on a 12-pixel glyph draws 1 pixel.
QPen Stroke(const QColor& color, double width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

}  // namespace

EIcon CIconPainter::FromName(const QString& name) {
  // Built once, on the first call; a name not listed gives kNone, which Draw paints as nothing.
  static const std::map<QString, EIcon> names = {
      {"play", EIcon::kPlay}, {"stop", EIcon::kStop},       {"speaker", EIcon::kSpeaker},   {"muted", EIcon::kMuted},
      {"view", EIcon::kView}, {"info", EIcon::kInfo},       {"mini", EIcon::kMini},         {"main", EIcon::kMain},
      {"hide", EIcon::kHide}, {"close", EIcon::kClose},     {"send", EIcon::kSend},         {"clock", EIcon::kClock},
      {"gear", EIcon::kGear}, {"palette", EIcon::kPalette}, {"calendar", EIcon::kCalendar}, {"check", EIcon::kCheck},
      {"note", EIcon::kNote}};
  auto found = names.find(name);
  return found == names.end() ? EIcon::kNone : found->second;
}

void CIconPainter::Draw(QPainter& painter, const QRectF& box, EIcon icon, const QColor& color) {
  // The glyph fills the largest square centred in the box: a 16x20 box gives side 16, a shift of 2
  // down and a scale of 16/24, so grid point (12, 12) lands on the box centre.
  double side = std::min(box.width(), box.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
  painter.scale(side / kGrid, side / kGrid);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  QRectF grid(0, 0, kGrid, kGrid);
  switch (icon) {
    case EIcon::kPlay: painter.drawPolygon(QPolygonF({{7.5, 4.5}, {19.5, 12}, {7.5, 19.5}})); break;
    case EIcon::kStop: painter.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5); break;
    case EIcon::kSpeaker:
    case EIcon::kMuted:
      painter.setPen(Stroke(color, 2.0));
      DrawSpeaker(painter, grid, icon == EIcon::kMuted);
      break;
    case EIcon::kView:
      painter.setPen(Stroke(color, 2.0));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(3, 5, 18, 12), 2, 2);
      painter.drawLine(QPointF(9, 20.5), QPointF(15, 20.5));
      // The screen and stand are stroked; the pen is dropped and the brush restored so the play
      // mark inside is filled.
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPolygon(QPolygonF({{10, 8}, {15.5, 11}, {10, 14}}));
      break;
    case EIcon::kInfo:
      painter.drawEllipse(QPointF(12, 6.5), 1.9, 1.9);
      painter.drawRoundedRect(QRectF(10.3, 10, 3.4, 10), 1.2, 1.2);
      break;
    case EIcon::kMini:
    case EIcon::kMain:
      painter.setPen(Stroke(color, 2.0));
      painter.setBrush(Qt::NoBrush);
      DrawWindowGlyph(painter, grid, icon == EIcon::kMain);
      break;
    case EIcon::kHide:
      painter.setPen(Stroke(color, 2.6));
      painter.drawLine(QPointF(6.5, 17), QPointF(17.5, 17));
      break;
    case EIcon::kClose:
      painter.setPen(Stroke(color, 2.6));
      painter.drawLine(QPointF(7, 7), QPointF(17, 17));
      painter.drawLine(QPointF(17, 7), QPointF(7, 17));
      break;
    case EIcon::kSend: painter.drawPolygon(QPolygonF({{3, 11}, {21, 3.5}, {14.5, 21}, {11.5, 13.5}})); break;
    case EIcon::kClock:
      painter.setPen(Stroke(color, 2.0));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      painter.drawPolyline(QPolygonF({{12, 7}, {12, 12}, {15.5, 14}}));
      break;
    case EIcon::kGear: DrawGear(painter, grid); break;
    case EIcon::kPalette: DrawPalette(painter, grid); break;
    case EIcon::kCalendar:
      painter.setPen(Stroke(color, 2.0));
      DrawCalendar(painter, grid);
      break;
    case EIcon::kCheck:
      painter.setPen(Stroke(color, 2.8));
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(QPolygonF({{5.5, 12.5}, {10, 17}, {18.5, 7}}));
      break;
    case EIcon::kNote:
      painter.drawEllipse(QPointF(8, 17.5), 3.4, 2.7);
      painter.drawRect(QRectF(9.8, 4, 2, 13.5));
      painter.drawPolygon(QPolygonF({{9.8, 4}, {18, 6.5}, {18, 10}, {11.8, 8}}));
      break;
    case EIcon::kNone: break;
  }
  painter.restore();
}

void CIconPainter::DrawSpeaker(QPainter& painter, const QRectF&, bool muted) {
  QPen pen = painter.pen();
  // The body is filled without the stroke pen so its outline keeps the polygon's exact size; the
  // pen returns for the waves or the cross.
  painter.setPen(Qt::NoPen);
  painter.drawPolygon(QPolygonF({{3, 9}, {7.5, 9}, {12.5, 4.5}, {12.5, 19.5}, {7.5, 15}, {3, 15}}));
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (muted) {
    painter.drawLine(QPointF(15.5, 9), QPointF(21, 15));
    painter.drawLine(QPointF(21, 9), QPointF(15.5, 15));
    return;
  }
  // Angles are in sixteenths of a degree: each wave runs from -60 to +60 degrees around three
  // o'clock, and the second is larger and reaches further right.
  painter.drawArc(QRectF(10, 8, 8, 8), -60 * 16, 120 * 16);
  painter.drawArc(QRectF(9, 4, 14, 16), -60 * 16, 120 * 16);
}

void CIconPainter::DrawWindowGlyph(QPainter& painter, const QRectF&, bool big) {
  if (big) {
    painter.drawRoundedRect(QRectF(4, 5, 16, 14), 2, 2);
    painter.drawLine(QPointF(4, 9), QPointF(20, 9));
    return;
  }
  painter.drawRoundedRect(QRectF(3.5, 4, 17, 16), 2, 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(painter.pen().color());
  painter.drawRoundedRect(QRectF(11, 12.5, 7.5, 5.5), 1, 1);
}

void CIconPainter::DrawGear(QPainter& painter, const QRectF&) {
  QPainterPath path;
  const int teeth = 8;
  // Sixteen points 22.5 degrees apart alternate between radius 10 (tips) and 7 (roots), which
  // makes eight teeth; the first point is (22, 12).
  for (int i = 0; i < teeth * 2; ++i) {
    double angle = M_PI * i / teeth;
    double radius = i % 2 ? 7.0 : 10.0;
    QPointF at(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
    i ? path.lineTo(at) : path.moveTo(at);
  }
  path.closeSubpath();
  path.addEllipse(QPointF(12, 12), 3.2, 3.2);
  // Odd-even filling turns the centre circle into a hole.
  path.setFillRule(Qt::OddEvenFill);
  painter.drawPath(path);
}

void CIconPainter::DrawPalette(QPainter& painter, const QRectF&) {
  QPainterPath path;
  path.addEllipse(QRectF(2.5, 3.5, 19, 17));
  QPainterPath holes;
  holes.addEllipse(QPointF(15.5, 15.5), 2.4, 2.4);
  for (QPointF dot : {QPointF(8, 8.5), QPointF(13, 7.5), QPointF(7, 13.5)}) holes.addEllipse(dot, 1.7, 1.7);
  // One larger hole and three smaller dots are cut out of the oval, so the background shows
  // through them.
  painter.drawPath(path.subtracted(holes));
}

void CIconPainter::DrawCalendar(QPainter& painter, const QRectF&) {
  // Read before the pen is dropped, since the filled parts below need it as the brush.
  QColor color = painter.pen().color();
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(4, 5.5, 16, 15), 2, 2);
  painter.drawLine(QPointF(8, 3), QPointF(8, 7.5));
  painter.drawLine(QPointF(16, 3), QPointF(16, 7.5));
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRect(QRectF(4, 9, 16, 2));
  // Six day squares, 2.2 on a side, at x 7, 11 and 15 and y 13 and 17.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) painter.drawRect(QRectF(7 + col * 4, 13 + row * 4, 2.2, 2.2));
}
