/*
 * Measures a 16-bit mono recording: its length in seconds, its tone from rising zero crossings,
 * and the RMS of its quietest 50 ms block, scaled to 0..1.
 */
#include "toneanalysis.h"

#include <algorithm>
#include <cmath>

namespace tobri::test {

TToneReport AnalyseTone(const std::vector<int16_t>& mono, int rate) {
  TToneReport r;
  if (mono.empty() || rate <= 0) return r;
  r.seconds = static_cast<double>(mono.size()) / rate;
  // Rising crossings of zero, with a little hysteresis against noise.
  size_t crossings = 0;
  bool below = mono[0] < 0;
  for (int16_t s : mono) {
    // A crossing counts only after the signal fell below -200 and then rises past 200, so noise
    // near zero adds none.
    if (below && s > 200) {
      ++crossings;
      below = false;
    } else if (!below && s < -200) {
      below = true;
    }
  }
  r.frequency = crossings / r.seconds;
  // rate/20 samples is 50 ms, e.g. 2205 at 44100 Hz; a shorter recording keeps 1.0.
  const size_t block = static_cast<size_t>(rate) / 20;
  r.quietestBlockRms = 1.0;
  for (size_t at = 0; at + block <= mono.size(); at += block) {
    double sum = 0;
    for (size_t i = at; i < at + block; ++i) sum += static_cast<double>(mono[i]) * mono[i];
    r.quietestBlockRms = std::min(r.quietestBlockRms, std::sqrt(sum / block) / 32768.0);
  }
  return r;
}

}  // namespace tobri::test
