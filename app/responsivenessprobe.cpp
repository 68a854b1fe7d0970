#include "responsivenessprobe.h"

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "globals.h"
#include "waitloop.h"

CResponsivenessProbe::CResponsivenessProbe(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { OnTick(); });
  clock_.start();
  timer_.start(kPeriodMs);
  // A wait is named by the step begun before it started: steps begun inside
  // it (a Play from a timer, say) are not what it waits for.
  CWaitLoop::SetStartObserver([this] { waitName_ = "wait: " + (g_log.LastStep().empty() ? "?" : g_log.LastStep()); });
}

CResponsivenessProbe::~CResponsivenessProbe() {
  CWaitLoop::SetStartObserver(nullptr);
  std::ofstream(path_, std::ios::trunc) << Report();
}

CResponsivenessProbe* CResponsivenessProbe::StartIfAsked(QObject* parent) {
  const char* path = std::getenv(kVariable);
  if (!path || !*path) return nullptr;
  return new CResponsivenessProbe(path, parent);
}

// A tick runs in the innermost event loop. The program's own loop (the
// log-in dialog's, then the main window's) is level 1; each wait and each
// modal window runs one more. A level is named when it is first seen: by
// the modal window that came with it, else by the step last begun.
std::string CResponsivenessProbe::Activity() {
  size_t level = static_cast<size_t>(std::max(1, QThread::currentThread()->loopLevel()));
  QWidget* modal = QApplication::activeModalWidget();
  // A wait that began since the last tick may stand where another ended.
  if (CWaitLoop::Started() != started_ && levels_.size() > 1) levels_.resize(std::min(levels_.size(), level) - 1);
  started_ = CWaitLoop::Started();
  levels_.resize(std::min(levels_.size(), level));
  while (levels_.size() < level) {
    bool newModal = modal && (levels_.empty() || levels_.back().modal != modal);
    // A loop that is no wait of ours (a request's own) goes by the step now.
    std::string name = newModal ? std::string("modal: ") + modal->metaObject()->className()
                       : CWaitLoop::Depth()
                           ? waitName_
                           : "wait: " + (g_log.LastStep().empty() ? std::string("?") : g_log.LastStep());
    levels_.push_back({levels_.empty() ? std::string("idle") : name, modal});
  }
  return levels_.back().name;
}

void CResponsivenessProbe::OnTick() {
  qint64 now = clock_.elapsed();
  int late = static_cast<int>(std::max<qint64>(0, now - last_ - kPeriodMs));
  last_ = now;
  late_[Activity()].push_back(late);
}

int CResponsivenessProbe::Percentile(std::vector<int> samples, int percent) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  size_t rank = static_cast<size_t>(std::ceil(percent / 100.0 * samples.size()));
  return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

std::string CResponsivenessProbe::Report() const {
  std::string report;
  for (const auto& [what, samples] : late_) {
    report += what + "\t" + std::to_string(samples.size()) + "\t" + std::to_string(Percentile(samples, 50)) + "\t" +
              std::to_string(Percentile(samples, 99)) + "\t" +
              std::to_string(*std::max_element(samples.begin(), samples.end())) + "\n";
  }
  return report;
}
