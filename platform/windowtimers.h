#pragma once
// Timers known by fixed ids, as a window keeps them: Set starts (or
// restarts) the timer with that id, and it fires every `ms` until Kill.
// Handlers that want one shot kill their timer first.

#include <QObject>
#include <functional>
#include <map>

class QTimer;

class CWindowTimers : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(int id)>;
  CWindowTimers(QObject* owner, Handler onTimer);

  void Set(int id, int ms);
  void Kill(int id);
  void KillAll();
  bool IsActive(int id) const;
  // The period of timer `id` while it runs; -1 otherwise.
  int Interval(int id) const;

 private:
  Handler onTimer_;
  std::map<int, QTimer*> timers_;
};
