// The station's idea of the time. Tests and demos move it (a fixed start
// or an offset, optionally standing still) and every Date header follows,
// since the player takes the broadcaster's time from that header.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace station {

class CStationClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  CStationClock() = default;
  // Starts the clock at `start` (or keeps it there when `frozen`).
  void SetStart(TimePoint start, bool frozen);
  void SetOffset(std::chrono::seconds offset, bool frozen);

  TimePoint Now() const;

  // "Tue, 08 Dec 2026 05:59:07 GMT" (RFC 1123).
  static std::string HttpDate(TimePoint t);
  // The broadcaster's local time (UTC+9, no daylight saving) as
  // "YYYY-MM-DD hh:mm".
  static std::string BroadcastTime(TimePoint t);
  // Reads "YYYY-MM-DD hh:mm:ss" as UTC, or as the broadcaster's time when
  // followed by " KST".
  static std::optional<TimePoint> Parse(const std::string& text);

 private:
  std::chrono::system_clock::duration offset_{};
  bool frozen_ = false;
  TimePoint frozenAt_{};
};

}  // namespace station
