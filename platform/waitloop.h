#pragma once
// The one way the player waits: a local event loop that runs the thread's
// events (painting, timers, clicks, network replies) until what it waits for
// has happened or its time limit has passed, without spinning a core.
//
// Anything can happen inside a wait: a second request, the same timer
// again, Close, a signal. So a wait also ends at once when the program is
// asked to end (and later ones do not start), and it tells its caller when
// the object it waited for was deleted meanwhile: the caller must then
// return without touching that object.
//
//   CWaitLoop wait(this);
//   connect(reply, &QNetworkReply::finished, [&] { wait.Done(); });
//   switch (wait.Run(limitMs)) { ... }

#include <QEventLoop>
#include <QPointer>
#include <functional>

class CWaitLoop {
 public:
  enum EResult { kDone, kTimedOut, kEnded, kOwnerGone };

  // `owner`: the object whose wait this is; its deletion ends the wait.
  explicit CWaitLoop(QObject* owner = nullptr);
  ~CWaitLoop();
  CWaitLoop(const CWaitLoop&) = delete;
  CWaitLoop& operator=(const CWaitLoop&) = delete;

  // What was waited for has happened: Run returns kDone (at once when it
  // has not started yet).
  void Done();
  // Waits until Done, `ms` passed, the program ends or the owner goes.
  EResult Run(int ms);

  // The program ends: every running wait returns kEnded as soon as control
  // is back in it, and new ones return kEnded at once.
  static void EndAll();
  // The window whose end was asked for is gone: waits work again.
  static void Resume();
  static bool Ending();
  // How many waits are on the stack now.
  static int Depth();
  // How many waits have begun so far (a new one may take an old one's place).
  static unsigned Started();
  // Called as each wait begins (for a probe that names the waits); none by default.
  static void SetStartObserver(std::function<void()> observer);

 private:
  QEventLoop loop_;
  QPointer<QObject> owner_;
  bool hadOwner_;
  bool done_ = false;
};
