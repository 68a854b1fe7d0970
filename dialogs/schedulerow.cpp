/*
 * Converts between a schedule row as the dialog shows it and its two-byte record entry, and clamps
 * typed hours and minutes.
 */
#include "schedulerow.h"

namespace {

constexpr uint8_t kEnabled = 0x80;
constexpr int kHalfDay = 12;

}  // namespace

TScheduleRow TScheduleRow::FromEntry(const uint8_t entry[2]) {
  TScheduleRow row;
  int hour = entry[0] & ~kEnabled, minute = entry[1];
  if (hour > 23 || minute > 59) return row;
  row.enabled = entry[0] & kEnabled;
  row.half = hour < kHalfDay ? kAm : kPm;
  // Hour 12 stays 12 as PM 12 (noon), 13 becomes PM 1, and hour 0 stays AM 0.
  row.hour = hour <= kHalfDay ? hour : hour - kHalfDay;
  row.minute = minute;
  return row;
}

void TScheduleRow::ToEntry(uint8_t entry[2]) const {
  entry[0] = entry[1] = 0xFF;
  if (half != kAm && half != kPm) return;
  int hour24 = hour + kHalfDay * half;
  // PM 12 gives 12 + 12 = 24, folded back to 12 so that noon reads back the same through
  // FromEntry.
  if (hour24 == 2 * kHalfDay) hour24 = kHalfDay;
  entry[0] = static_cast<uint8_t>(hour24);
  entry[1] = static_cast<uint8_t>(minute);
  if (enabled) entry[0] |= kEnabled;
}

int TScheduleRow::LimitHour(int hour, int half) {
  if (half == kAm) return hour > 11 ? 11 : hour;
  if (hour == 0) return 1;
  return hour > kHalfDay ? kHalfDay : hour;
}

int TScheduleRow::LimitMinute(int minute) { return minute > 59 ? 59 : minute; }
