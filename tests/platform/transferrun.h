#pragma once
// Runs a CHttpTransfer to its end on the test's event loop, keeping its body.
#include <QElapsedTimer>
#include <string>

#include "httptransfer.h"
#include "qtwait.h"

constexpr int kEndMs = 10000;

// The body and the milliseconds the transfer took, or -1 when it did not
// end within kEndMs.
struct TRun {
  std::string body;
  qint64 ms = -1;
  int finished = 0;
};

inline TRun RunToEnd(CHttpTransfer& transfer) {
  TRun run;
  QElapsedTimer t;
  t.start();
  auto keep = [&run](const char* data, size_t size) {
    run.body.append(data, size);
    return true;
  };
  if (!transfer.Start(keep, [&run] { ++run.finished; })) return run;
  if (ProcessEventsUntil([&] { return run.finished > 0; }, kEndMs)) run.ms = t.elapsed();
  return run;
}
