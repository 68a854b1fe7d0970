// The responsiveness probe on the offscreen platform: a handler that holds
// the thread inside a wait shows as a late tick of that wait, named by the
// step begun before it; the program's own loop ticks on time when idle; the
// report reaches its file.
#include "responsivenessprobe.h"

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "files.h"
#include "globals.h"
#include "qtapp.h"
#include "qtwait.h"
#include "waitloop.h"

namespace {

struct TLine {
  std::string what;
  int ticks = 0, p50 = 0, p99 = 0, largest = 0;
};

std::map<std::string, TLine> Parse(const std::string& report) {
  std::map<std::string, TLine> lines;
  std::istringstream in(report);
  for (std::string row; std::getline(in, row);) {
    TLine line;
    std::istringstream fields(row);
    std::getline(fields, line.what, '\t');
    fields >> line.ticks >> line.p50 >> line.p99 >> line.largest;
    lines[line.what] = line;
  }
  return lines;
}

TEST(ResponsivenessProbe, PercentilesByNearestRank) {
  struct {
    std::vector<int> samples;
    int percent, expected;
  } const cases[] = {
      {{}, 99, 0}, {{7}, 50, 7}, {{1, 2, 3, 4}, 50, 2}, {{4, 3, 2, 1}, 99, 4}, {std::vector<int>(99, 0), 99, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CResponsivenessProbe::Percentile(c.samples, c.percent), c.expected);
  std::vector<int> hundred(100, 1);
  hundred[99] = 500;
  EXPECT_EQ(CResponsivenessProbe::Percentile(hundred, 99), 1) << "one slow tick in a hundred is not the 99th";
  hundred[98] = 400;
  EXPECT_EQ(CResponsivenessProbe::Percentile(hundred, 99), 400);
}

TEST(ResponsivenessProbe, AHeldLoopInsideAWaitIsThatWaitsLateTick) {
  EnsureQtApp();
  g_log.Write("TRY to download the program table file.");
  std::string file = "probe.txt";
  {
    CResponsivenessProbe probe(file);
    // The program's own loop, idle for a while, then a wait inside it in
    // which a handler holds the thread for 250 ms.
    QEventLoop program;
    QTimer::singleShot(300, [&] {
      CWaitLoop wait;
      QTimer::singleShot(100, [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); });
      wait.Run(600);
      program.quit();
    });
    program.exec();
    std::map<std::string, TLine> lines = Parse(probe.Report());
    ASSERT_TRUE(lines.count("idle"));
    EXPECT_LT(lines["idle"].largest, 150);
    const TLine& waiting = lines["wait: TRY to download the program table file."];
    EXPECT_GT(waiting.ticks, 5);
    EXPECT_GE(waiting.largest, 200) << "the held loop";
    EXPECT_LT(waiting.p50, 100);
  }
  EXPECT_FALSE(ReadFile(file).empty()) << "the report is written when the probe ends";
  EXPECT_NE(ReadFile(file).find("wait: TRY to download the program table file.\t"), std::string::npos);
}

}  // namespace
