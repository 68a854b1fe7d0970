#pragma once
// The schedule record: nine 2-byte entries (hour | 0x80, minute); an entry
// whose bytes are 0xFF, or whose hour lacks the 0x80 mark, is unused.

#include <cstdint>

constexpr int kScheduleEntries = 9;
constexpr int kScheduleBytes = 2 * kScheduleEntries;

// True when an entry of `record` names exactly this hour and minute.
bool IsScheduledNow(const uint8_t record[kScheduleBytes], int hour, int minute);

// True when any entry of `record` is something other than 0xFF 0xFF, enabled
// or not: the schedule option is kept on only then.
bool HasScheduleEntry(const uint8_t record[kScheduleBytes]);
