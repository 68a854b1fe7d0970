#pragma once
// A stand-in for a window that gets the program's messages (the main window,
// a dialog's owner): it keeps the number of every message it is sent or
// posted, in order.
#include <QObject>
#include <vector>

#include "messageevent.h"

template <typename Base = QObject>
class CMessageRecorder : public Base {
 public:
  using Base::Base;
  std::vector<int> messages;

 protected:
  bool event(QEvent* e) override {
    if (CMessageEvent* m = CMessageEvent::From(e)) {
      messages.push_back(m->Message());
      return true;
    }
    return Base::event(e);
  }
};
