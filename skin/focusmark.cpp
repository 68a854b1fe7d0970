/*
 * Tracks how the control got its focus and draws the mark. The event filter only watches: it
 * passes every event on, sends focus changes to FocusIn or FocusOut, which set or clear
 * byKeyboard_, and repaints the control so that Shows() takes effect.
 */
#include "focusmark.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {

// The window went to the background, or a menu opened: the focus comes back
// as it left.
bool ForAWhile(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

CFocusMark::CFocusMark(QWidget* control) : control_(control) { control->installEventFilter(this); }

bool CFocusMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const QFocusEvent* focus = static_cast<const QFocusEvent*>(event);
    if (event->type() == QEvent::FocusIn)
      FocusIn(focus);
    else
      FocusOut(focus);
    control_->update();
  }
  // False: the control still handles its own focus events.
  return false;
}

void CFocusMark::FocusIn(const QFocusEvent* event) {
  switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: byKeyboard_ = true; break;
    default:
      // Activation and popup returns keep the previous state, so a mark made by Tab survives
      // switching windows.
      if (!ForAWhile(event->reason())) byKeyboard_ = false;
      break;
  }
}

void CFocusMark::FocusOut(const QFocusEvent* event) {
  if (!ForAWhile(event->reason())) byKeyboard_ = false;
}

bool CFocusMark::Shows() const { return byKeyboard_ && control_->hasFocus(); }

bool CFocusMark::IsPressKey(const QKeyEvent* event) {
  const int key = event->key();
  return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void CFocusMark::Draw(QPainter& painter, const QRect& rect) {
  // A one-pixel pen draws a rectangle one pixel wider and taller, so shrinking keeps the right and
  // bottom lines inside rect.
  const QRect edge = rect.adjusted(0, 0, -1, -1);
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  painter.drawRect(edge);
  // White dots over the solid black line leave black in the gaps.
  painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
  painter.drawRect(edge);
  painter.restore();
}
