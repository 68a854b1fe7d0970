/*
 * The handler only writes a byte to a pipe; a notifier on its read end drains it in the event loop
 * and emits Terminate.
 */
#include "termsignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {
// A signal handler may only write to a pipe; the event loop reads it.
int g_pipe[2] = {-1, -1};
}  // namespace

void CTermSignal::OnSignal(int) {
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
}

CTermSignal::CTermSignal(QObject* parent) : QObject(parent) {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    // Non-blocking reads drain every byte, so signals arriving together give one emit.
    while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    emit Terminate();
  });
  struct sigaction action {};
  action.sa_handler = &CTermSignal::OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

CTermSignal::~CTermSignal() {
  // Default actions come back before the pipe closes, so no late signal writes to it.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  delete notifier_;
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}
