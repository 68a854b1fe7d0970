#pragma once
// Draws a skinned window's background from the skin's look and layout: the
// body (its outline becomes the window's shape), the recessed wells behind
// edit boxes, the news line, pictures and video, and the look's decorations
// (wordmark, labels, plates, speaker grille, dial).

#include <QImage>
#include <QRect>
#include <string>

class CLook;
class QPainter;
struct TSkinWindow;

class CWindowArt {
 public:
  CWindowArt(const CLook& look, const std::string& layout) : look_(look), layout_(layout) {}

  QSize Size(const TSkinWindow& window) const;
  // The background with the key colour outside the body.
  QImage Background(const TSkinWindow& window) const;
  // The rectangle a layout key places (its fixed size for pictures and
  // video); empty when the key is missing.
  QRect KeyRect(const std::string& key) const;

 private:
  QString Section(const TSkinWindow& window) const;
  void DrawBody(QPainter& painter, const QString& section, const QSize& size) const;
  void DrawHandle(QPainter& painter, const QStringList& handle) const;
  void DrawWells(QPainter& painter, const QString& section) const;
  void DrawPanels(QPainter& painter, const QString& section) const;
  void DrawTexts(QPainter& painter, const QString& section) const;
  void DrawMascots(QPainter& painter, const QString& section) const;
  void DrawGrille(QPainter& painter, const QRectF& box) const;
  void DrawDial(QPainter& painter, const QRectF& box) const;
  QColor KeyColour(const std::string& key, const QColor& fallback) const;

  const CLook& look_;
  const std::string& layout_;
};
