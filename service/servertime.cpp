/*
 * Turns an HTTP "Date:" header into the broadcaster's clock. FromHeaders reads fixed character
 * positions, maps names to indexes, then AddNineHours carries the shift across day, month and year
 * ends.
 */
#include "servertime.h"

#include <strings.h>

#include <string>

#include "numberreader.h"

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kHeaderLength = 35;

std::string Field(std::string_view text, size_t at, size_t length) {
  return at < text.size() ? std::string(text.substr(at, length)) : std::string();
}

template <size_t N>
int NameIndex(const std::string& name, const char* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (strcasecmp(name.c_str(), names[i]) == 0) return static_cast<int>(i);
  return 0;
}

int Number(const std::string& field) {
  int value = 0;
  StringToInt(field, &value);
  return value;
}

}  // namespace

int TServerTime::DaysInMonth(int month, int yearsSince1900) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month 1 is February; `month % 12` keeps the table lookup within its twelve entries.
  if (month != 1) return kDays[month % 12];
  int year = yearsSince1900 + 1900;
  // For example, 2000 is a leap year, and 1900 is not because it is divisible by 100 but not by
  // 400.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap ? 29 : 28;
}

bool TServerTime::FromHeaders(std::string_view headers) {
  size_t at = headers.find("Date:");
  if (at == std::string_view::npos) return false;
  // Fewer than 35 characters after "Date:" are taken as they are, and Field then gives empty
  // strings for positions past the end.
  std::string_view date = headers.substr(at, kHeaderLength);
  weekday = NameIndex(Field(date, 6, 3), kWeekdays);
  day = Number(Field(date, 11, 2));
  month = NameIndex(Field(date, 14, 3), kMonths);
  year = Number(Field(date, 18, 4)) - 1900;
  hour = Number(Field(date, 23, 2));
  minute = Number(Field(date, 26, 2));
  second = Number(Field(date, 29, 2));
  AddNineHours();
  yearDay = 0;
  daylight = 1;
  return true;
}

void TServerTime::AddNineHours() {
  hour += 9;
  if (hour <= 23) return;
  hour -= 24;
  weekday = (weekday + 1) % 7;
  // At 20:00 GMT on the last day of December, hour becomes 29 and then 5, day 32 exceeds 31 and
  // becomes 1, month 12 exceeds 11 and becomes 0, and the year goes up by one.
  if (++day <= DaysInMonth(month, year)) return;
  day = 1;
  if (++month <= 11) return;
  month = 0;
  ++year;
}

void TServerTime::ToArray(int out[9]) const {
  // The values follow the field order of C's struct tm, the order FindCurrentProgramme indexes
  // into.
  const int values[9] = {second, minute, hour, day, month, year, weekday, yearDay, daylight};
  for (int i = 0; i < 9; ++i) out[i] = values[i];
}
