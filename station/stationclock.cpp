/*
 * Keeps the station time as the system clock plus an offset, or as one instant that stands still.
 * It formats time points as HTTP dates and as the broadcaster's local time, and parses them from
 * text.
 */
#include "stationclock.h"

#include <cstdio>
#include <ctime>

namespace station {

namespace {
// The broadcaster's zone is UTC+9; adding it before gmtime_r yields local calendar fields.
constexpr auto kBroadcastZone = std::chrono::hours(9);
}  // namespace

void CStationClock::SetStart(TimePoint start, bool frozen) {
  // Stored as an offset from now, so an unfrozen clock runs on from `start`.
  offset_ = start - std::chrono::system_clock::now();
  frozen_ = frozen;
  frozenAt_ = start;
}

void CStationClock::SetOffset(std::chrono::seconds offset, bool frozen) {
  offset_ = offset;
  frozen_ = frozen;
  // The frozen instant is the offset applied at the moment of this call.
  frozenAt_ = std::chrono::system_clock::now() + offset;
}

CStationClock::TimePoint CStationClock::Now() const {
  if (frozen_) return frozenAt_;
  return std::chrono::system_clock::now() + offset_;
}

std::string CStationClock::HttpDate(TimePoint t) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday, months[tm.tm_mon],
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string CStationClock::BroadcastTime(TimePoint t) {
  // 05:59 UTC on a day is shown as 14:59 of that day.
  const std::time_t secs = std::chrono::system_clock::to_time_t(t + kBroadcastZone);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return buf;
}

std::optional<CStationClock::TimePoint> CStationClock::Parse(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  // %n records how many characters were consumed and does not count toward the 6.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return std::nullopt;
  const std::string rest = text.substr(static_cast<size_t>(used));
  // UTC, GMT and no suffix are all read as UTC.
  if (!rest.empty() && rest != " KST" && rest != " UTC" && rest != " GMT") return std::nullopt;
  // Seconds up to 60 allow a leap second.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || y < 1970) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  TimePoint t = std::chrono::system_clock::from_time_t(timegm(&tm));
  // "2026-12-08 14:59:07 KST" becomes 05:59:07 UTC that day.
  if (rest == " KST") t -= kBroadcastZone;
  return t;
}

}  // namespace station
