#pragma once
// A stand-in for a window that gets the program's messages (the main window,
// a dialog's owner, a control's parent): it keeps every message it is sent or
// posted, in order, with all the message carried. A stand-in that must also
// act on a message (answer it, apply a skin, play again) derives from it and
// overrides OnMessage.
#include <QObject>
#include <QRect>
#include <QString>
#include <algorithm>
#include <vector>

#include "messageevent.h"

// One message as it arrived: copies of its number and parameters.
struct TRecordedMessage {
  int message = 0;
  qintptr wParam = 0;
  qintptr lParam = 0;
  QString wText;
  QString lText;
  QRect rect;
};

template <typename Base = QObject>
class CMessageRecorder : public Base {
 public:
  using Base::Base;
  // Every message so far, the oldest first.
  std::vector<TRecordedMessage> messages;

  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    for (const TRecordedMessage& m : messages) numbers.push_back(m.message);
    return numbers;
  }
  int Count(int message) const {
    return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                          [&](const TRecordedMessage& m) { return m.message == message; }));
  }
  bool Has(int message) const { return Count(message) > 0; }
  // The newest `message`, or null when none came.
  const TRecordedMessage* Last(int message) const {
    auto last = std::find_if(messages.rbegin(), messages.rend(),
                             [&](const TRecordedMessage& m) { return m.message == message; });
    return last == messages.rend() ? nullptr : &*last;
  }
  // The wParam, or the wText, of each `message` in order.
  std::vector<qintptr> WParams(int message) const {
    std::vector<qintptr> params;
    for (const TRecordedMessage& m : messages)
      if (m.message == message) params.push_back(m.wParam);
    return params;
  }
  std::vector<QString> WTexts(int message) const {
    std::vector<QString> texts;
    for (const TRecordedMessage& m : messages)
      if (m.message == message) texts.push_back(m.wText);
    return texts;
  }
  void Clear() { messages.clear(); }

 protected:
  // What the stand-in does with a message once it is kept; `m.result` is
  // what a sent message answers.
  virtual void OnMessage(CMessageEvent&) {}

  bool event(QEvent* e) override {
    CMessageEvent* m = CMessageEvent::From(e);
    if (!m) return Base::event(e);
    messages.push_back({m->Message(), m->wParam, m->lParam, m->wText, m->lText, m->rect});
    OnMessage(*m);
    return true;
  }
};
