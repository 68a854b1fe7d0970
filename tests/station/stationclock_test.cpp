/*
 * Checks how the station clock parses "YYYY-MM-DD hh:mm:ss" times, with or without a KST suffix.
 * It also checks the RFC 1123 GMT formatting and the broadcast time nine hours ahead. Finally it
 * checks the frozen, running and offset modes of a clock instance.
 */
#include "stationclock.h"

#include <gtest/gtest.h>
#include <thread>

using station::CStationClock;

TEST(StationClock, HttpDateIsRfc1123Gmt) {
  // A KST time is nine hours ahead of GMT, so 05:59:07 KST on the 8th becomes 20:59:07 GMT on the
  // 7th. The leap day checks the weekday past February.
  const std::pair<const char*, const char*> cases[] = {
      {"2026-12-08 05:59:07", "Tue, 08 Dec 2026 05:59:07 GMT"},
      {"2026-12-31 20:00:00", "Thu, 31 Dec 2026 20:00:00 GMT"},
      {"2028-02-29 14:59:59", "Tue, 29 Feb 2028 14:59:59 GMT"},
      {"2026-12-08 05:59:07 KST", "Mon, 07 Dec 2026 20:59:07 GMT"},
  };
  for (const auto& [in, out] : cases) {
    auto t = CStationClock::Parse(in);
    ASSERT_TRUE(t) << in;
    EXPECT_EQ(CStationClock::HttpDate(*t), out);
  }
}

TEST(StationClock, BroadcastTimeIsNineHoursAhead) {
  // 20:00 GMT plus nine hours crosses both midnight and the new year. Seconds are dropped, so
  // 14:59:59 plus nine hours shows as 23:59.
  EXPECT_EQ(CStationClock::BroadcastTime(*CStationClock::Parse("2026-12-31 20:00:00")), "2027-01-01 05:00");
  EXPECT_EQ(CStationClock::BroadcastTime(*CStationClock::Parse("2026-12-08 14:59:59")), "2026-12-08 23:59");
}

TEST(StationClock, RejectsMalformedTimes) {
  for (const char* bad :
       {"", "2026-12-08", "2026-13-01 00:00:00", "2026-12-08 25:00:00", "yesterday", "2026-12-08 05:59:07 PST"})
    EXPECT_FALSE(CStationClock::Parse(bad)) << bad;
}

TEST(StationClock, FrozenStandsStillRunningRuns) {
  const auto start = *CStationClock::Parse("2026-12-08 05:59:07");
  CStationClock frozen, running;
  frozen.SetStart(start, true);
  running.SetStart(start, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(frozen.Now(), start);
  // The running clock must have moved by about the 30 ms slept. 25 ms leaves room for timer slack,
  // and 2 s catches a clock that jumped.
  EXPECT_GE(running.Now() - start, std::chrono::milliseconds(25));
  EXPECT_LT(running.Now() - start, std::chrono::seconds(2));
  CStationClock ahead;
  // With an offset and not frozen, the clock runs one hour ahead of the system clock, within a
  // second.
  ahead.SetOffset(std::chrono::seconds(3600), false);
  EXPECT_NEAR(std::chrono::duration<double>(ahead.Now() - std::chrono::system_clock::now()).count(), 3600, 1);
}
