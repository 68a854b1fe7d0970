#pragma once
// Plays the running main window: takes the window messages posted to it
// and records which arrived.
#include <QObject>
#include <vector>

#include "messageevent.h"

class MessageRecorder : public QObject {
 public:
  std::vector<int> received;
  bool event(QEvent* e) override {
    if (CMessageEvent* m = CMessageEvent::From(e)) {
      received.push_back(m->Message());
      return true;
    }
    return QObject::event(e);
  }
};
