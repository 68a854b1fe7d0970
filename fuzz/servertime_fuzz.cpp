// The Date header: anything after "Date:" reads without harm into a month
// and a weekday that exist, and a well-formed RFC 1123 date reads as that
// moment nine hours later, as the C library's own calendar has it.
#include <cctype>
#include <ctime>
#include <string>

#include "fuzzcheck.h"
#include "servertime.h"

namespace {

// The moment a well-formed "Date: Www, DD Mmm YYYY HH:MM:SS GMT" stands
// for; false for anything else.
bool WellFormed(std::string_view date, std::tm* out) {
  constexpr std::string_view kShape = "Date: Aaa, 00 Aaa 0000 00:00:00 GMT";
  std::string text(date.substr(0, kShape.size()));
  if (text.size() != kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    bool fits = kShape[i] == '0'                       ? std::isdigit(static_cast<unsigned char>(text[i]))
                : kShape[i] == 'A' || kShape[i] == 'a' ? std::isalpha(static_cast<unsigned char>(text[i]))
                                                       : text[i] == kShape[i];
    if (!fits) return false;
  }
  std::tm tm{};
  char* end = strptime(text.c_str(), "Date: %a, %d %b %Y %H:%M:%S GMT", &tm);
  if (!end || *end != '\0') return false;
  if (tm.tm_year < 0 || tm.tm_year > 8000 || tm.tm_sec > 59) return false;
  const std::tm named = tm;
  std::time_t t = timegm(&tm);
  // A day the month does not have, or a weekday that is not the date's.
  if (tm.tm_mday != named.tm_mday || tm.tm_mon != named.tm_mon || tm.tm_wday != named.tm_wday) return false;
  t += 9 * 3600;
  return gmtime_r(&t, out) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view headers = AsText(data, size);
  TServerTime time;
  bool read = time.FromHeaders(headers);
  FUZZ_CHECK(read == (headers.find("Date:") != std::string_view::npos));
  if (!read) return 0;
  FUZZ_CHECK(time.month >= 0 && time.month <= 11);
  FUZZ_CHECK(time.weekday >= 0 && time.weekday <= 6);
  int fields[9];
  time.ToArray(fields);
  std::tm expected{};
  if (!WellFormed(headers.substr(headers.find("Date:")), &expected)) return 0;
  FUZZ_CHECK(time.second == expected.tm_sec);
  FUZZ_CHECK(time.minute == expected.tm_min);
  FUZZ_CHECK(time.hour == expected.tm_hour);
  FUZZ_CHECK(time.day == expected.tm_mday);
  FUZZ_CHECK(time.month == expected.tm_mon);
  FUZZ_CHECK(time.year == expected.tm_year);
  FUZZ_CHECK(time.weekday == expected.tm_wday);
  return 0;
}
