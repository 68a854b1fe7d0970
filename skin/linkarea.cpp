/*
 * Builds the keyboard-only link area: it stays hidden until PlaceAt gives it a non-empty place,
 * then is raised above its siblings.
 */
#include "linkarea.h"

#include <QKeyEvent>
#include <QPainter>

#include "skinaccessible.h"

CLinkArea::CLinkArea(const QString& name, QWidget* parent) : QWidget(parent) {
  InstallSkinAccessibility();
  setAccessibleName(name);
  setFocusPolicy(Qt::TabFocus);
  // Clicks fall to the window beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void CLinkArea::PlaceAt(const QRect& area) {
  if (area.isEmpty()) {
    hide();
    return;
  }
  setGeometry(area);
  raise();
  show();
}

void CLinkArea::paintEvent(QPaintEvent*) {
  if (!mark_.Shows()) return;
  QPainter painter(this);
  CFocusMark::Draw(painter, rect());
}

void CLinkArea::keyPressEvent(QKeyEvent* event) {
  if (!CFocusMark::IsPressKey(event)) return QWidget::keyPressEvent(event);
  event->accept();
  // Auto-repeats are accepted but ignored, so a held key activates once.
  if (!event->isAutoRepeat()) Activate();
}
