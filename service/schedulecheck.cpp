/*
 * Reads the nine-entry schedule record.
 */
#include "schedulecheck.h"

bool IsScheduledNow(const uint8_t record[kScheduleBytes], int hour, int minute) {
  for (int i = 0; i < kScheduleEntries; ++i) {
    uint8_t h = record[2 * i], m = record[2 * i + 1];
    // An entry of 0x8E 0x1E matches 14:30, since 0x8E less 0x80 gives 14 and 0x1E is 30.
    if (h != 0xFF && m != 0xFF && (h & 0x80) && h - 0x80 == hour && m == minute) return true;
  }
  return false;
}

bool HasScheduleEntry(const uint8_t record[kScheduleBytes]) {
  for (int i = 0; i < kScheduleEntries; ++i)
    if (record[2 * i] != 0xFF || record[2 * i + 1] != 0xFF) return true;
  return false;
}
