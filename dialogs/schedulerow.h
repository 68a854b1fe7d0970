#pragma once
// One row of the schedule dialog as a person sees it (enabled, AM or PM, an
// hour on the 12-hour clock, a minute) and its two bytes in the schedule
// record (bit 7 of the first: enabled; its low 7 bits: the hour 0-23; the
// second: the minute).

#include <cstdint>

struct TScheduleRow {
  enum EHalf { kNone = -1, kAm = 0, kPm = 1 };
  bool enabled = false;
  int half = kAm;
  int hour = 0;
  int minute = 0;

  bool operator==(const TScheduleRow&) const = default;

  // The row an entry shows: an hour past 23 or a minute past 59 (0xFF 0xFF
  // among them) is an empty row, AM 0:00 and not enabled.
  static TScheduleRow FromEntry(const uint8_t entry[2]);
  // The entry a row stores. A row with nothing chosen for AM/PM stays
  // 0xFF 0xFF; PM 12 is noon, stored as 12.
  void ToEntry(uint8_t entry[2]) const;

  // What a field may hold once it loses the focus: AM hours 0 to 11, PM hours
  // 1 to 12 (also with nothing chosen), minutes up to 59.
  static int LimitHour(int hour, int half);
  static int LimitMinute(int minute);
};
