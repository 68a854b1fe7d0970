#pragma once
// The glyphs on buttons, menu images and icons, drawn as vector shapes so
// that every size stays crisp. One glyph set serves every skin; the skins
// differ in colour, button shape and frame.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

enum class EIcon {
  kNone,
  kPlay,
  kStop,
  kSpeaker,
  kMuted,
  kView,
  kInfo,
  kMini,
  kMain,
  kHide,
  kClose,
  kSend,
  kClock,
  kGear,
  kPalette,
  kCalendar,
  kCheck,
  kNote
};

class CIconPainter {
 public:
  // The glyph named in a skin description ("play", "mute", ...); kNone if unknown.
  static EIcon FromName(const QString& name);
  // Draws the glyph centred in `box`, in `color`.
  static void Draw(QPainter& painter, const QRectF& box, EIcon icon, const QColor& color);

 private:
  static void DrawSpeaker(QPainter& painter, const QRectF& box, bool muted);
  static void DrawWindowGlyph(QPainter& painter, const QRectF& box, bool big);
  static void DrawGear(QPainter& painter, const QRectF& box);
  static void DrawPalette(QPainter& painter, const QRectF& box);
  static void DrawCalendar(QPainter& painter, const QRectF& box);
};
