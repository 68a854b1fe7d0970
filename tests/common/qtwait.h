#pragma once
// Lets the program's events (timers, posted messages, network replies) run
// until `done` holds or `limitMs` passes; whether `done` holds at the end.
#include <QCoreApplication>
#include <QElapsedTimer>

template <typename Done>
bool ProcessEventsUntil(Done done, int limitMs) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}
