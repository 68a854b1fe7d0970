/*
 * Turns the gathered figures into one pipe-delimited table on standard output, with a row per
 * measure and columns for Tobri, the bare client, their ratio, the target, whether it was met and
 * the station meanwhile. Negative figures mean not measured and are printed as words instead of
 * numbers.
 */
#include "benchtable.h"

#include <cstdio>

namespace bench {

namespace {

std::string Format(const char* format, double value) {
  // Every figure that is not measured is kept as a negative value.
  if (value < 0) return "not measured";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Ratio(double tobri, double bare) {
  // Empty when either side is missing, and no division when bare is zero: 1.2 over 1.0 gives
  // "1.20".
  if (tobri < 0 || bare <= 0) return "";
  return Format("%.2f", tobri / bare);
}

// "?" for not measured, upper-case "NO" for a missed target.
const char* Met(bool measured, bool met) { return !measured ? "?" : met ? "yes" : "NO"; }

void Row(const std::string& goal, const std::string& measure, const std::string& tobri, const std::string& bare,
         const std::string& ratio, const std::string& target, const std::string& met, const std::string& station) {
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", goal.c_str(), measure.c_str(), tobri.c_str(), bare.c_str(),
              ratio.c_str(), target.c_str(), met.c_str(), station.c_str());
}

// Usage is only filled once the program sounded, so a failed start replaces the usage figures.
std::string Cpu(const TRun& r) { return r.start < 0 ? "no sound" : Format("%.2f %%", r.usage.cpuShare); }
std::string Memory(const TRun& r) {
  // For example, a mean of 45.3 and a peak of 48.0 give "45.3 MiB (peak 48.0)".
  return r.start < 0 ? "no sound" : Format("%.1f MiB", r.usage.meanRssMiB) + Format(" (peak %.1f)", r.usage.peakRssMiB);
}
std::string Start(const TRun& r) { return r.start < 0 ? "no sound in 30 s" : Format("%.2f s", r.start); }
std::string Warm(const TRun& r) {
  return r.warmPlay < 0 ? "no sound" : Format("%.2f s", r.warmPlay) + Format(" (slowest %.2f)", r.warmPlaySlowest);
}
std::string StationCpu(const TRun& a, const TRun& b) {
  // Station CPU during the first run, then the second: "1.20 % / 1.10 % CPU".
  return Format("%.2f %%", a.usage.stationCpuShare) + Format(" / %.2f %% CPU", b.usage.stationCpuShare);
}
std::string Gaps(const CRecording::TGaps& g) {
  if (g.all < 0) return "not measured";
  return std::to_string(g.all) + " (" + std::to_string(g.afterFirstSecond) + " after the first second)";
}
// The figures of a program that is only there to compare with.
std::string Summary(const TRun& r) { return Cpu(r) + ", " + Format("%.1f MiB", r.usage.meanRssMiB) + ", " + Start(r); }

}  // namespace

void PrintTable(const TFigures& f) {
  const TRun &t = f.tobri, &b = f.bare;
  std::printf(
      "FM channel from the demo station on 127.0.0.1:8080, %d s of playing each, one program after the other\n\n",
      f.seconds);
  Row("goal", "measure", "Tobri", "bare libVLC client", "Tobri / bare", "target", "met", "station meanwhile");
  // The dash row makes the printed rows a Markdown table.
  Row("---", "---", "---", "---", "---", "---", "---", "---");
  // The ratio is -1 without a bare share, so Met shows "?". For example, 6.5 over 5.0 is 1.3,
  // which still meets the target.
  double cpuRatio = b.usage.cpuShare > 0 ? t.usage.cpuShare / b.usage.cpuShare : -1;
  Row("1", "CPU while playing: main window, news line scrolling, character and animation", Cpu(t), Cpu(b),
      Ratio(t.usage.cpuShare, b.usage.cpuShare), "<= 1.3 x", Met(cpuRatio >= 0, cpuRatio <= 1.3), StationCpu(t, b));
  double memoryRatio = b.usage.meanRssMiB > 0 ? t.usage.meanRssMiB / b.usage.meanRssMiB : -1;
  Row("2", "resident memory while playing (mean of each second)", Memory(t), Memory(b),
      Ratio(t.usage.meanRssMiB, b.usage.meanRssMiB), "<= 1.3 x", Met(memoryRatio >= 0, memoryRatio <= 1.3),
      Format("%.1f MiB", t.usage.stationRssMiB));
  // Met only when Tobri's median start is no later than the bare client's; the ratio just reports
  // it.
  Row("3", "start of the program to the first FM sample, median of 3 starts (Tobri logs in by itself)", Start(t),
      Start(b), Ratio(t.start, b.start), "<= 1.0 x", Met(t.start >= 0 && b.start > 0, t.start <= b.start),
      Format("ready %.0f ms after its start", f.stationStartUpMs));
  // The target is judged on the slowest press, not the median.
  Row("4", "Play pressed while stopped (engine warm) to the first sample", Warm(t), Warm(b), "", "<= 0.35 s",
      Met(t.warmPlay >= 0, t.warmPlaySlowest <= 0.35), "");
  std::string jitter = Format("%.0f ms", static_cast<double>(f.jitterMs));
  Row("4", "the same, the station holding packets back irregularly up to " + jitter, Warm(f.tobriJitter),
      Warm(f.bareJitter), "", "", "", "");
  // kShortestGap's count is in milliseconds, cast for the %.0f format.
  Row("4",
      Format("silent gaps of %.0f ms or more", static_cast<double>(CRecording::kShortestGap.count())) + " in " +
          std::to_string(f.seconds) + " s of playing from the first sample, station jitter up to " + jitter,
      Gaps(f.tobriJitter.gaps), Gaps(f.bareJitter.gaps), "", "0",
      Met(f.tobriJitter.gaps.all >= 0, f.tobriJitter.gaps.all == 0), StationCpu(f.tobriJitter, f.bareJitter));
  // Both directions are judged on the slowest change of all, whichever way it went.
  Row("5", "skin change Tobri2 -> Radiola, with the information and view windows open",
      Format("%.1f ms", f.skinThereMs), "", "", "<= 100 ms", Met(f.skinThereMs >= 0, f.skinSlowestMs <= 100),
      Format("(slowest of all changes %.1f ms)", f.skinSlowestMs));
  Row("5", "skin change Radiola -> Tobri2, the same", Format("%.1f ms", f.skinBackMs), "", "", "<= 100 ms",
      Met(f.skinBackMs >= 0, f.skinSlowestMs <= 100), "");
  Row("5", "the news line alone (scrollline-bench, 30 ms interval)", Format("%.2f %%", f.newsLineShare), "", "",
      "<= 0.5 %", Met(f.newsLineShare >= 0, f.newsLineShare <= 0.5), "");
  // Comparison rows with no target and no met column.
  Row("", "Tobri with a skin without the character and animation: CPU, memory, start", Summary(f.tobriStill), "", "",
      "", "", "");
  Row("", "bare client with Tobri's libVLC options (" + f.tunedOptions + "): CPU, memory, start; warm Play", "",
      Summary(f.bareTuned) + "; " + Warm(f.bareTuned), "", "", "", "");
  Row("", "a Qt Widgets window beside libVLC and nothing else: CPU, memory, start", Summary(f.qtFloor), "", "", "", "",
      "");
  Row("", "ffplay -nodisp: CPU, memory, start", "", Summary(f.ffplay), "", "", "", "");
}

}  // namespace bench
