// The figures player-bench gathers and the one table it prints of them.
#pragma once

#include <string>

#include "benchprobes.h"

namespace bench {

// One program playing the FM channel.
struct TRun {
  double start = -1;  // process start to the first recorded sample, s
  TUsage usage;
  // Play pressed while stopped, to the first recorded sample: median and
  // slowest of a few presses, s; -1 when not measured.
  double warmPlay = -1, warmPlaySlowest = -1;
  CRecording::TGaps gaps;  // silences in the measured stretch
};

struct TFigures {
  int seconds = 0;
  TRun tobri, tobriStill, bare, bareTuned, qtFloor, ffplay;
  TRun tobriJitter, bareJitter;
  int jitterMs = 0;
  double stationStartUpMs = 0;
  double newsLineShare = -1;  // per cent of one core
  double skinThereMs = -1, skinBackMs = -1, skinSlowestMs = -1;
  std::string tunedOptions;
};

void PrintTable(const TFigures& f);

}  // namespace bench
