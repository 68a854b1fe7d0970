/*
 * Counts checks of the output's error total and decides when a stream should restart, spacing out
 * the restarts.
 */
#include "outputwatch.h"

#include <algorithm>

void COutputWatch::Start(int errors) {
  *this = COutputWatch();
  seen_ = errors;
}

bool COutputWatch::Check(int errors) {
  const bool failed = errors > seen_;
  seen_ = errors;
  ++sinceRestart_;
  if (!failed) {
    failing_ = 0;
    if (++healthy_ >= kHealthyChecks) wait_ = 0;
    return false;
  }
  healthy_ = 0;
  if (++failing_ < kFailingChecks || sinceRestart_ < wait_) return false;
  failing_ = 0;
  sinceRestart_ = 0;
  // Successive restarts wait 2, 4, 8 and so on up to 64 checks.
  wait_ = wait_ ? std::min(wait_ * 2, kLongestWait) : kFirstWait;
  return true;
}
