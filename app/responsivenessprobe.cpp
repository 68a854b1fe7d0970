#include "responsivenessprobe.h"

#include <QApplication>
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
}

CResponsivenessProbe::~CResponsivenessProbe() {
  std::ofstream(path_, std::ios::trunc) << Report();
}

CResponsivenessProbe* CResponsivenessProbe::StartIfAsked(QObject* parent) {
  const char* path = std::getenv(kVariable);
  if (!path || !*path) return nullptr;
  return new CResponsivenessProbe(path, parent);
}

std::string CResponsivenessProbe::Activity() {
  if (CWaitLoop::Depth() > 0) return "wait: " + (g_log.LastStep().empty() ? "?" : g_log.LastStep());
  if (QWidget* modal = QApplication::activeModalWidget()) return std::string("modal: ") + modal->metaObject()->className();
  return "idle";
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
