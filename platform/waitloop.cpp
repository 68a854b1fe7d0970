/*
 * Runs nested QEventLoops that end on Done, a single-shot time limit, the owner's deletion or
 * EndAll, and keeps every running loop on a process-wide stack so EndAll can quit them all.
 */
#include "waitloop.h"

#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// The waits now on the stack, innermost last. One thread runs the windows,
// so plain statics are enough.
std::vector<QEventLoop*> g_running;
unsigned g_started = 0;
std::function<void()> g_startObserver;
bool g_ending = false;

}  // namespace

CWaitLoop::CWaitLoop(QObject* owner) : owner_(owner), hadOwner_(owner != nullptr) {}

CWaitLoop::~CWaitLoop() = default;

void CWaitLoop::Done() {
  // done_ is set first, so a Run that has not started yet returns kDone.
  done_ = true;
  loop_.quit();
}

CWaitLoop::EResult CWaitLoop::Run(int ms) {
  if (hadOwner_ && !owner_) return kOwnerGone;
  if (g_ending) return kEnded;
  if (done_) return kDone;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop_, &QEventLoop::quit);
  if (owner_) QObject::connect(owner_, &QObject::destroyed, &loop_, &QEventLoop::quit);
  // A negative ms is clamped to zero, so the limit fires on the loop's first pass.
  limit.start(std::max(0, ms));
  g_running.push_back(&loop_);
  ++g_started;
  if (g_startObserver) g_startObserver();
  loop_.exec();
  g_running.erase(std::find(g_running.begin(), g_running.end(), &loop_));
  // The owner's loss is checked first, so a caller never touches a deleted owner even when Done
  // was also called.
  if (hadOwner_ && !owner_) return kOwnerGone;
  if (done_) return kDone;
  if (g_ending) return kEnded;
  return kTimedOut;
}

void CWaitLoop::EndAll() {
  g_ending = true;
  for (QEventLoop* loop : g_running) loop->quit();
}

void CWaitLoop::Resume() { g_ending = false; }

bool CWaitLoop::Ending() { return g_ending; }

int CWaitLoop::Depth() { return static_cast<int>(g_running.size()); }

unsigned CWaitLoop::Started() { return g_started; }

void CWaitLoop::SetStartObserver(std::function<void()> observer) { g_startObserver = std::move(observer); }
