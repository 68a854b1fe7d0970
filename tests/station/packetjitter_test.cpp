#include "packetjitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using station::CPacketJitter;
using Clock = CPacketJitter::Clock;
using std::chrono::milliseconds;

namespace {

// Hands out the given draws in turn and keeps the largest maximum asked for.
CPacketJitter::Random Draws(std::vector<int> draws, int* askedMax) {
  auto next = std::make_shared<size_t>(0);
  return [draws, next, askedMax](int max) {
    *askedMax = max;
    return draws[(*next)++ % draws.size()];
  };
}

}  // namespace

TEST(StationPacketJitter, HoldsEachPacketBackByItsDrawButKeepsTheOrder) {
  int askedMax = 0;
  CPacketJitter jitter(milliseconds(300), Draws({250, 10, 300, 0, 120}, &askedMax));
  const Clock::time_point t0{};
  struct TCase {
    int readyMs;
    int releasedMs;
  };
  // A packet whose own draw would send it before the one ahead waits for it.
  const TCase cases[] = {{0, 250}, {100, 250}, {400, 700}, {800, 800}, {1200, 1320}};
  for (const TCase& c : cases)
    EXPECT_EQ(jitter.Release(t0 + milliseconds(c.readyMs)), t0 + milliseconds(c.releasedMs)) << c.readyMs;
  EXPECT_EQ(askedMax, 300);
}

TEST(StationPacketJitter, NoMaximumHoldsNothingBack) {
  int askedMax = -1;
  CPacketJitter none(milliseconds(0), Draws({50}, &askedMax));
  const Clock::time_point t{milliseconds(1234)};
  EXPECT_EQ(none.Release(t), t);
  EXPECT_EQ(askedMax, -1) << "no draw is made";
}

TEST(StationPacketJitter, RealDrawsStayWithinTheMaximumAndVary) {
  CPacketJitter jitter(milliseconds(300));
  const Clock::time_point t0{};
  std::vector<long> holds;
  // Packets far enough apart that none waits for the one ahead.
  for (int i = 0; i < 200; ++i) {
    const Clock::time_point ready = t0 + milliseconds(1000 * i);
    holds.push_back(std::chrono::duration_cast<milliseconds>(jitter.Release(ready) - ready).count());
  }
  const auto [least, most] = std::minmax_element(holds.begin(), holds.end());
  EXPECT_GE(*least, 0);
  EXPECT_LE(*most, 300);
  EXPECT_GT(*most - *least, 200) << "spread over most of the range";
}
