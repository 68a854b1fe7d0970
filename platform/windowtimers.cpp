/*
 * Keeps one QTimer per id, made on the first Set and reused after; each is a child of this object,
 * and Kill only stops it.
 */
#include "windowtimers.h"

#include <QTimer>

CWindowTimers::CWindowTimers(QObject* owner, Handler onTimer) : QObject(owner), onTimer_(std::move(onTimer)) {}

void CWindowTimers::Set(int id, int ms) {
  // operator[] adds a null entry for a new id, which is filled just below.
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { onTimer_(id); });
  }
  timer->start(ms);
}

void CWindowTimers::Kill(int id) {
  auto it = timers_.find(id);
  if (it != timers_.end()) it->second->stop();
}

void CWindowTimers::KillAll() {
  for (auto& [id, timer] : timers_) timer->stop();
}

bool CWindowTimers::IsActive(int id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && it->second->isActive();
}

int CWindowTimers::Interval(int id) const { return IsActive(id) ? timers_.at(id)->interval() : -1; }
