// Measures a recording of one channel: how long it is, which tone it holds
// and whether it ever falls silent.
#pragma once

#include <cstdint>
#include <vector>

namespace tobri::test {

struct TToneReport {
  double seconds = 0;
  double frequency = 0;         // from zero crossings over the whole recording
  double quietestBlockRms = 0;  // lowest RMS of any 50 ms block (0..1)
};

TToneReport AnalyseTone(const std::vector<int16_t>& mono, int rate);

}  // namespace tobri::test
