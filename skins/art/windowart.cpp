/*
 * Paints a window's background image from the look's "window <name>" section and the layout's
 * control positions. Background layers body, panels, wells, texts and mascots in that order, so
 * each later layer covers the earlier ones. Geometry comes from comma-split look values read by
 * position, and control rectangles come from layout keys via the catalogue. The result is
 * flattened onto dark grey where the outline meets the desktop.
 */
#include "windowart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>

#include "artfile.h"
#include "look.h"
#include "mascotart.h"
#include "skincatalogue.h"
#include "skinlayout.h"

namespace {

// The margin is in pixels; the next constant is the well's corner radius.
constexpr int kWellMargin = 3;  // a well reaches this far around its control
constexpr double kWellRadius = 5;

// A missing index yields an empty string, so the value reads as 0.
int Int(const QStringList& values, int index) { return values.value(index).toInt(); }

// Reads four consecutive values from `first` as x, y, width and height.
QRectF RectOf(const QStringList& values, int first = 0) {
  return QRectF(Int(values, first), Int(values, first + 1), Int(values, first + 2), Int(values, first + 3));
}

}  // namespace

QString CWindowArt::Section(const TSkinWindow& window) const { return QString("window ") + window.name; }

QSize CWindowArt::Size(const TSkinWindow& window) const {
  QStringList size = look_.Value(Section(window), "size");
  return QSize(Int(size, 0), Int(size, 1));
}

// Gives the on-screen box of a layout key. Kinds with two values have only a position, so their
// size comes from the catalogue part; kinds with four give the size too. An unknown key, too few
// values or a failed read gives an empty rect.
QRect CWindowArt::KeyRect(const std::string& key) const {
  const TSkinPart* part = CSkinCatalogue::Part(key);
  if (!part) return {};
  int values[6] = {};
  int count = CSkinCatalogue::ValueCount(part->kind);
  if (count < 2 || !CSkinLayout::GetKeyValues(layout_, key, values, count)) return {};
  if (count == 2) return QRect(values[0], values[1], part->width, part->height);
  return QRect(values[0], values[1], values[2], values[3]);
}

QColor CWindowArt::KeyColour(const std::string& key, const QColor& fallback) const {
  int rgb[3];
  // Falls back when the layout lacks the key or does not give it three values.
  if (!CSkinLayout::GetKeyValues(layout_, key, rgb, 3)) return fallback;
  return CSkinLayout::ToQColor(CSkinLayout::MakeColor(rgb[0], rgb[1], rgb[2]));
}

QImage CWindowArt::Background(const TSkinWindow& window) const {
  QSize size = Size(window);
  QImage canvas = CArtFile::Canvas(size);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QString section = Section(window);
  DrawBody(painter, section, size);
  DrawPanels(painter, section);
  DrawWells(painter, section);
  DrawTexts(painter, section);
  DrawMascots(painter, section);
  painter.end();
  // The outline meets the desktop, which is unknown: blend into a dark grey.
  return CArtFile::Flatten(canvas, QColor(40, 40, 44));
}

void CWindowArt::DrawBody(QPainter& painter, const QString& section, const QSize& size) const {
  QStringList handle = look_.Value(section, "handle");
  // The handle's third value is its height, and the body starts below it.
  int top = handle.isEmpty() ? 0 : Int(handle, 2);
  // A window may set its own corner: the view window is a plain rectangle,
  // since nothing cuts its shape out of the desktop.
  QStringList ownCorner = look_.Value(section, "corner");
  // A window's own "corner" overrides the style's corner, which defaults to 14.
  double corner = ownCorner.isEmpty() ? look_.StyleInt("corner", 14) : Int(ownCorner, 0);
  // The half-pixel offsets place the outline on pixel centres.
  QRectF body(0.5, top + 0.5, size.width() - 1, size.height() - top - 1);
  QPainterPath outline;
  outline.addRoundedRect(body, corner, corner);
  // The handle is drawn before the body fill, so the fill covers the lower part of the arch.
  if (!handle.isEmpty()) DrawHandle(painter, handle);
  QLinearGradient fill(body.topLeft(), body.bottomLeft());
  fill.setColorAt(0, look_.Colour("body"));
  fill.setColorAt(1, look_.Colour("body2"));
  painter.fillPath(outline, fill);
  if (look_.Style("body") == "wood") {
    // Grain: long, gently waving strokes of a darker tone.
    QRandomGenerator grain(size.width() * 31 + size.height());
    painter.save();
    painter.setClipPath(outline);
    for (int y = top; y < size.height(); y += 3) {
      QPainterPath line;
      // Each stroke, one every 3 rows, gets a phase of 0 to 9.9, a wave depth of 1 to 3 px and,
      // below, an alpha of 18 to 47.
      double phase = grain.bounded(100) / 10.0, depth = 1 + grain.bounded(3);
      line.moveTo(0, y);
      for (int x = 0; x <= size.width(); x += 8) line.lineTo(x, y + std::sin(x / 37.0 + phase) * depth);
      painter.setPen(QPen(QColor(60, 30, 10, 18 + grain.bounded(30)), 1));
      painter.drawPath(line);
    }
    painter.restore();
  }
  QStringList header = look_.Value(section, "header");
  if (!header.isEmpty()) {
    painter.save();
    painter.setClipPath(outline);
    // The header's first value is its height; a 1.5 px accent line follows under it.
    painter.fillRect(QRectF(0, top, size.width(), Int(header, 0)), look_.Colour("header"));
    painter.fillRect(QRectF(0, top + Int(header, 0), size.width(), 1.5), look_.Colour("accent"));
    painter.restore();
  }
  painter.setPen(QPen(look_.Colour("rim"), 2));
  painter.drawPath(outline);
  painter.setPen(QPen(QColor(255, 255, 255, 50), 1));
  // The inner highlight sits 2.5 px inside the rim; its corner shrinks by 2, with a floor of 0.
  painter.drawRoundedRect(body.adjusted(2.5, 2.5, -2.5, -2.5), std::max(0.0, corner - 2), std::max(0.0, corner - 2));
}

// A carrying handle over the body: an arch whose inside stays a hole.
void CWindowArt::DrawHandle(QPainter& painter, const QStringList& handle) const {
  double x = Int(handle, 0), width = Int(handle, 1), height = Int(handle, 2);
  QPainterPath arch;
  // A radius of `height` on a rect 2 × height tall gives round ends. For example, handle 40, 120,
  // 30 spans x 40–160 and y 1–61.
  arch.addRoundedRect(QRectF(x, 1, width, height * 2), height, height);
  QPainterPath hole;
  // The hole is inset 9 px at the sides and top. Subtracting it leaves that region unpainted, so
  // it stays a hole once the body is drawn.
  hole.addRoundedRect(QRectF(x + 9, 10, width - 18, height * 2), height - 9, height - 9);
  painter.fillPath(arch.subtracted(hole), look_.Colour("rim"));
}

void CWindowArt::DrawWells(QPainter& painter, const QString& section) const {
  for (const QStringList& well : look_.Values(section, "well")) {
    // A well names a layout key; a key with no rect skips the well.
    QRect rect = KeyRect(well.value(0).toStdString());
    if (rect.isEmpty()) continue;
    // A bracketed second value is a layout colour key, falling back to the look's "well";
    // otherwise it names a look colour, with "well" as the default.
    QColor fill = well.value(1).startsWith('[') ? KeyColour(well.value(1).toStdString(), look_.Colour("well"))
                                                : look_.Colour(well.value(1, "well"));
    QRectF box = QRectF(rect).adjusted(-kWellMargin, -kWellMargin, kWellMargin, kWellMargin);
    QPainterPath path;
    path.addRoundedRect(box, kWellRadius, kWellRadius);
    // A faint white copy one pixel lower shows beneath the fill as a lower edge highlight.
    painter.fillPath(path.translated(0, 1), QColor(255, 255, 255, 45));
    painter.fillPath(path, fill);
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1.2));
    painter.drawPath(path);
  }
}

void CWindowArt::DrawPanels(QPainter& painter, const QString& section) const {
  for (const QStringList& panel : look_.Values(section, "panel")) {
    QRectF box = RectOf(panel);
    // The fifth value chooses the drawing: "grille", "dial", or a colour name for a plate. With no
    // fifth value the plate uses plate and plate2.
    QString kind = panel.value(4);
    if (kind == "grille") {
      DrawGrille(painter, box);
    } else if (kind == "dial") {
      DrawDial(painter, box);
    } else {
      QPainterPath path;
      path.addRoundedRect(box, 8, 8);
      QLinearGradient fill(box.topLeft(), box.bottomLeft());
      fill.setColorAt(0, look_.Colour(kind.isEmpty() ? "plate" : kind));
      // The bottom of the gradient is darkened by 15% either way.
      fill.setColorAt(1, look_.Colour(kind.isEmpty() ? "plate2" : kind).darker(115));
      painter.fillPath(path, fill);
      painter.setPen(QPen(QColor(0, 0, 0, 70), 1));
      painter.drawPath(path);
    }
  }
}

void CWindowArt::DrawGrille(QPainter& painter, const QRectF& box) const {
  QPainterPath frame;
  frame.addRoundedRect(box, 10, 10);
  painter.fillPath(frame, look_.Colour("grille"));
  painter.save();
  painter.setClipPath(frame);
  painter.setPen(Qt::NoPen);
  painter.setBrush(look_.Colour("grilleHole"));
  const double pitch = 7;
  // Alternate rows shift by half a pitch, which staggers the holes; the clip keeps them inside the
  // frame.
  for (double y = box.top() + pitch / 2; y < box.bottom(); y += pitch)
    for (double x = box.left() + pitch / 2 + (static_cast<int>(y / pitch) % 2) * pitch / 2; x < box.right(); x += pitch)
      painter.drawEllipse(QPointF(x, y), 2.1, 2.1);
  painter.restore();
  painter.setPen(QPen(look_.Colour("rim"), 2));
  painter.drawPath(frame);
}

// A tuning dial: a cream glass with the band's frequencies and a red needle.
void CWindowArt::DrawDial(QPainter& painter, const QRectF& box) const {
  QPainterPath glass;
  glass.addRoundedRect(box, 6, 6);
  painter.fillPath(glass, look_.Colour("dial"));
  painter.setPen(QPen(look_.Colour("rim"), 2));
  painter.drawPath(glass);
  QColor ink = look_.Colour("dialInk");
  QFont font(look_.Style("font", "DejaVu Sans"));
  font.setPixelSize(9);
  painter.setFont(font);
  const int marks = 21;
  for (int i = 0; i < marks; ++i) {
    // The 21 marks spread evenly between 12 px insets; every fifth mark is tall.
    double x = box.left() + 12 + (box.width() - 24) * i / (marks - 1);
    double tall = i % 5 == 0 ? 8 : 4;
    // Numbers every ten marks only: a small dial stays readable.
    painter.setPen(QPen(ink, 1));
    painter.drawLine(QPointF(x, box.top() + 4), QPointF(x, box.top() + 4 + tall));
    // Numbers appear at i = 0, 10 and 20, reading 88, 98 and 108.
    if (i % 10 == 0) painter.drawText(QRectF(x - 15, box.top() + 12, 30, 11), Qt::AlignCenter, QString::number(88 + i));
  }
  // The needle stands at a fixed 62% of the width.
  double needle = box.left() + box.width() * 0.62;
  painter.setPen(QPen(QColor(200, 40, 30), 2));
  painter.drawLine(QPointF(needle, box.top() + 3), QPointF(needle, box.bottom() - 3));
}

void CWindowArt::DrawTexts(QPainter& painter, const QString& section) const {
  QString family = look_.Style("font", "DejaVu Sans");
  // A title is x, y, size and then text; adding the size to y turns the top into the baseline that
  // drawText expects.
  for (const QStringList& title : look_.Values(section, "title")) {
    QFont font(look_.Style("titleFont", family));
    font.setPixelSize(Int(title, 2));
    font.setBold(true);
    // The letter spacing is 8% of the pixel size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, Int(title, 2) * 0.08);
    painter.setFont(font);
    QPointF at(Int(title, 0), Int(title, 1) + Int(title, 2));
    // Rejoining everything after the third value keeps commas inside the text.
    QString text = title.mid(3).join(", ");
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(at + QPointF(1, 1.5), text);
    painter.setPen(look_.Colour("title"));
    painter.drawText(at, text);
  }
  // A label is x, y, size, colour and then text. A trailing '!' on the colour makes the label bold
  // and is stripped before the colour lookup, e.g. "accent!".
  for (const QStringList& label : look_.Values(section, "label")) {
    QFont font(family);
    font.setPixelSize(Int(label, 2));
    font.setBold(label.value(3).endsWith('!'));
    painter.setFont(font);
    QString colour = label.value(3);
    colour.remove('!');
    painter.setPen(look_.Colour(colour));
    painter.drawText(QPointF(Int(label, 0), Int(label, 1) + Int(label, 2)), label.mid(4).join(", "));
  }
}

void CWindowArt::DrawMascots(QPainter& painter, const QString& section) const {
  CMascotArt mascot(look_);
  for (const QStringList& place : look_.Values(section, "mascot")) {
    // Each mascot place gives x, y and one side for a square figure.
    painter.drawImage(Int(place, 0), Int(place, 1), mascot.Figure(QSize(Int(place, 2), Int(place, 2))));
  }
}
