#pragma once
// A window message carried as a Qt event: the event type is the message's
// number (all of ours lie in Qt's user range 1000..65535), with the two
// integer parameters and, where a message hands over text or a rectangle,
// owned copies of them, so a posted message never points at freed memory.

#include <QEvent>
#include <QRect>
#include <QString>

class QObject;

class CMessageEvent : public QEvent {
 public:
  CMessageEvent(int message, qintptr wParam = 0, qintptr lParam = 0);

  int Message() const { return static_cast<int>(type()); }
  qintptr wParam = 0;
  qintptr lParam = 0;
  QString wText;  // text that travels as wParam (a skin name, a scroll text)
  QString lText;  // text that travels as lParam (a link)
  QRect rect;     // rectangle that travels as lParam
  // What the receiver answers to a sent message.
  qintptr result = 0;

  // The message event inside `event`, or null for any other event.
  static CMessageEvent* From(QEvent* event);
};

// Queues the message for `target`; it is handled after the current one.
// False when there is no target.
bool PostMessage(QObject* target, int message, qintptr wParam = 0, qintptr lParam = 0);
bool PostMessage(QObject* target, CMessageEvent* event);

// Delivers the message at once and returns the receiver's result.
qintptr SendMessage(QObject* target, int message, qintptr wParam = 0, qintptr lParam = 0);
qintptr SendMessage(QObject* target, CMessageEvent& event);
