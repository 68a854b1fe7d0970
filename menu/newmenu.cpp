/*
 * A popup menu with a shaded band down its left edge that carries the title, written sideways.
 * Each item keeps its command id in its action's data, and Track runs the menu at a screen point
 * and returns the chosen id, or 0 when it closes with nothing chosen.
 */
#include "newmenu.h"

#include <QPainter>
#include <QPixmap>

#include "bitmaphelpers.h"

CNewMenu::CNewMenu(const QString& title, QWidget* parent) : QMenu(title, parent), title_(title) {
  // The left margin keeps the items clear of the band that paintEvent draws over that strip.
  setContentsMargins(kBandWidth, 0, 0, 0);
}

void CNewMenu::SetTint(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  p.setColor(QPalette::Base, color);
  p.setColor(QPalette::Button, color);
  // paintEvent shades the band from this Highlight colour, so the tint also recolours the band.
  p.setColor(QPalette::Highlight, color.darker(150));
  setPalette(p);
}

QIcon CNewMenu::IconOf(const QImage& image) {
  if (image.isNull()) return {};
  return QIcon(QPixmap::fromImage(KeyedImage(image, kKeyColor)));
}

QAction* CNewMenu::AddItem(int id, const QString& text, bool enabled, const QImage& image) {
  QAction* action = addAction(IconOf(image), text);
  action->setData(id);
  action->setEnabled(enabled);
  return action;
}

int CNewMenu::CommandOf(const QAction* action) { return action ? action->data().toInt() : 0; }

int CNewMenu::Track(const QPoint& globalPos) { return CommandOf(exec(globalPos)); }

void CNewMenu::paintEvent(QPaintEvent* event) {
  QMenu::paintEvent(event);
  QPainter painter(this);
  QRect band(0, 0, kBandWidth, height());
  QLinearGradient shade(band.topLeft(), band.topRight());
  QColor base = palette().color(QPalette::Highlight);
  shade.setColorAt(0, base.darker(130));
  shade.setColorAt(1, base);
  painter.fillRect(band, shade);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  // Rotating about the band's bottom-left corner makes the title run upward, inset 6 pixels at
  // each end.
  painter.translate(band.left(), band.bottom());
  painter.rotate(-90);
  painter.drawText(QRect(6, 0, band.height() - 12, band.width()), Qt::AlignLeft | Qt::AlignVCenter, title_);
}
