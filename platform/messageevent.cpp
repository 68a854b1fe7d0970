/*
 * Carries window-style messages as Qt events: a posted message is queued as a heap event handed
 * over to Qt, while a sent message is a stack event delivered at once, whose result field is read
 * back.
 */
#include "messageevent.h"

#include <QCoreApplication>

CMessageEvent::CMessageEvent(int message, qintptr w, qintptr l)
    : QEvent(static_cast<QEvent::Type>(message)), wParam(w), lParam(l) {}

CMessageEvent* CMessageEvent::From(QEvent* event) {
  // Only types in Qt's user range can be message events, so others skip the dynamic_cast.
  if (!event || event->type() < QEvent::User || event->type() > QEvent::MaxUser) return nullptr;
  return dynamic_cast<CMessageEvent*>(event);
}

bool PostMessage(QObject* target, CMessageEvent* event) {
  if (!target) {
    // With no target nobody takes the event, so it is freed here.
    delete event;
    return false;
  }
  QCoreApplication::postEvent(target, event);
  return true;
}

bool PostMessage(QObject* target, int message, qintptr wParam, qintptr lParam) {
  return PostMessage(target, new CMessageEvent(message, wParam, lParam));
}

qintptr SendMessage(QObject* target, CMessageEvent& event) {
  if (!target) return 0;
  QCoreApplication::sendEvent(target, &event);
  // The receiver's answer, or 0 when it set none.
  return event.result;
}

qintptr SendMessage(QObject* target, int message, qintptr wParam, qintptr lParam) {
  CMessageEvent event(message, wParam, lParam);
  return SendMessage(target, event);
}
