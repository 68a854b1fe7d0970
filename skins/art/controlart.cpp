/*
 * Paints skin controls onto premultiplied canvases and flattens them into key-coloured bitmaps
 * through CArtFile. Button and Channel paint over a copy of the backdrop and flatten against
 * black; Thumb starts from a transparent canvas and flattens against the look's "well" colour.
 * Button chooses by shape: check boxes and links have their own painters, and every other shape
 * gets FillShape's face, then DrawContent's text or glyph. Colours and the font come from the
 * CLook held by reference, which must outlive this object.
 */
#include "controlart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "artfile.h"
#include "iconpainter.h"
#include "look.h"

namespace {

// Room between a button's edge and its face, for the shadow.
constexpr double kInset = 1.5;
// Share of a button's height that its glyph takes.
constexpr double kGlyphShare = 0.62;

// "circle" fills the box as an ellipse, which is an oval when the box is not square, and "pill"
// rounds the ends by half the height. Any other name, including "rounded" or an empty one, gets
// 5-pixel corners.
QPainterPath ShapePath(const QRectF& box, const QString& shape) {
  QPainterPath path;
  if (shape == "circle")
    path.addEllipse(box);
  else if (shape == "pill")
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
  else
    path.addRoundedRect(box, 5, 5);
  return path;
}

QFont LabelFont(const CLook& look, double pixelSize, bool bold) {
  QFont font(look.Style("font", "DejaVu Sans"));
  font.setPixelSize(static_cast<int>(pixelSize));
  font.setBold(bold);
  return font;
}

}  // namespace

QImage CControlArt::Button(const QImage& backdrop, const QStringList& drawing, bool down) const {
  QImage canvas = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QRectF box = QRectF(canvas.rect()).adjusted(kInset, kInset, -kInset, -kInset);
  // Fields from index 3 on are joined back with ", ", so a label that was split at its commas
  // comes out whole; a missing shape field is empty and falls to the rounded face.
  QString shape = drawing.value(2), content = drawing.mid(3).join(", ");
  if (shape == "check") {
    DrawCheckBox(painter, box, content, down);
  } else if (shape == "link") {
    DrawLink(painter, box, content, down);
  } else {
    FillShape(painter, box, shape, down);
    DrawContent(painter, box, content, down);
  }
  painter.end();
  // Where the backdrop is opaque, every pixel stays inside the shape, so the black matte plays no
  // part.
  return CArtFile::Flatten(canvas, Qt::black);
}

void CControlArt::FillShape(QPainter& painter, const QRectF& box, const QString& shape, bool down) const {
  QPainterPath path = ShapePath(box, shape);
  // The shadow is the face shifted one pixel down and painted first, so only a sliver of it shows
  // below the face.
  painter.fillPath(path.translated(0, 1), QColor(0, 0, 0, 90));
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  QColor top = look_.Colour(down ? "pressed" : "button"), bottom = look_.Colour(down ? "pressed2" : "button2");
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  painter.fillPath(path, fill);
  painter.setPen(QPen(look_.Colour(down ? "pressedRim" : "buttonRim"), 1.2));
  painter.drawPath(path);
  // A soft highlight on the upper half reads as a lit, raised face.
  QRectF shine = box.adjusted(box.width() * 0.12, 1.5, -box.width() * 0.12, -box.height() * 0.5);
  QLinearGradient gloss(shine.topLeft(), shine.bottomLeft());
  gloss.setColorAt(0, QColor(255, 255, 255, down ? 40 : 70));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  painter.fillPath(ShapePath(shine, shape), gloss);
}

void CControlArt::DrawContent(QPainter& painter, const QRectF& box, const QString& content, bool down) const {
  QColor ink = look_.Colour(down ? "pressedText" : "buttonText");
  if (content.startsWith("text:")) {
    painter.setFont(LabelFont(look_, std::min(13.0, box.height() * 0.5), true));
    painter.setPen(ink);
    painter.drawText(box.translated(0, down ? 1 : 0), Qt::AlignCenter, content.mid(5));
    return;
  }
  QStringList glyphs = content.split('/');
  // A pressed button uses the name after the slash when there is one, so "speaker/muted" shows the
  // muted glyph when down; an unknown name draws nothing.
  EIcon icon = CIconPainter::FromName(down && glyphs.size() > 1 ? glyphs[1] : glyphs[0]);
  double side = std::min(box.width(), box.height()) * kGlyphShare;
  // The glyph square takes 62% of the box's smaller side (a 27-pixel box gives 16.74) and moves
  // 0.8 down when pressed.
  QRectF glyphBox(box.center() - QPointF(side / 2, side / 2 - (down ? 0.8 : 0)), QSizeF(side, side));
  CIconPainter::Draw(painter, glyphBox, icon, ink);
}

void CControlArt::DrawCheckBox(QPainter& painter, const QRectF& box, const QString& label, bool down) const {
  // The mark is a square of at most 16 at the box's left edge, centred vertically; the label
  // starts 7 past it and keeps the plain text colour in both states.
  double side = std::min(box.height(), 16.0);
  QRectF mark(box.left(), box.center().y() - side / 2, side, side);
  QPainterPath path;
  path.addRoundedRect(mark, 3.5, 3.5);
  painter.fillPath(path, look_.Colour(down ? "pressed" : "well"));
  painter.setPen(QPen(look_.Colour(down ? "pressedRim" : "buttonRim"), 1.2));
  painter.drawPath(path);
  if (down) CIconPainter::Draw(painter, mark.adjusted(1, 1, -1, -1), EIcon::kCheck, look_.Colour("pressedText"));
  painter.setFont(LabelFont(look_, std::min(12.0, box.height() * 0.72), false));
  painter.setPen(look_.Colour("text"));
  painter.drawText(box.adjusted(side + 7, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
}

void CControlArt::DrawLink(QPainter& painter, const QRectF& box, const QString& label, bool down) const {
  QFont font = LabelFont(look_, std::min(12.0, box.height() * 0.85), false);
  font.setUnderline(down);
  painter.setFont(font);
  painter.setPen(look_.Colour(down ? "accent2" : "accent"));
  painter.drawText(box, Qt::AlignCenter, label);
}

QImage CControlArt::Channel(const QImage& backdrop, bool active) const {
  QImage canvas = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  // The groove is a third of the height but never under 4. It is centred, 2 in from each side,
  // with fully round ends: a height of 12 gives a groove from y 4 to 8.
  double track = std::max(4.0, canvas.height() / 3.0);
  QRectF groove(2, (canvas.height() - track) / 2, canvas.width() - 4, track);
  QPainterPath path;
  path.addRoundedRect(groove, track / 2, track / 2);
  painter.fillPath(path.translated(0, 1), QColor(255, 255, 255, 40));
  if (active) {
    QLinearGradient fill(groove.topLeft(), groove.topRight());
    fill.setColorAt(0, look_.Colour("accent2"));
    fill.setColorAt(1, look_.Colour("accent"));
    painter.fillPath(path, fill);
  } else {
    painter.fillPath(path, look_.Colour("well"));
  }
  painter.setPen(QPen(QColor(0, 0, 0, 110), 1));
  painter.drawPath(path);
  painter.end();
  return CArtFile::Flatten(canvas, Qt::black);
}

QImage CControlArt::Thumb(const QSize& size, bool active) const {
  QImage canvas = CArtFile::Canvas(size);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  QRectF knob = QRectF(canvas.rect()).adjusted(1, 1, -1, -1);
  QRadialGradient fill(knob.center() - QPointF(knob.width() * 0.2, knob.height() * 0.25), knob.width());
  fill.setColorAt(0, look_.Colour(active ? "pressed" : "knob"));
  fill.setColorAt(1, look_.Colour(active ? "pressed2" : "knob2"));
  QPainterPath path;
  // Corners of half the width make a tall knob a capsule and a square one a circle.
  path.addRoundedRect(knob, knob.width() / 2, knob.width() / 2);
  painter.fillPath(path, fill);
  painter.setPen(QPen(look_.Colour("buttonRim"), 1));
  painter.drawPath(path);
  painter.end();
  // Its rim sits on the groove, so that is what the soft edge blends into.
  return CArtFile::Flatten(canvas, look_.Colour("well"));
}
