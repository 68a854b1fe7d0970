#include "timetable.h"

#include "numberreader.h"

namespace {

bool Section(std::string_view text, size_t* pos, std::string_view open, std::string_view close, std::string* out) {
  size_t start = text.find(open, *pos);
  if (start == std::string_view::npos) return false;
  start += open.size();
  size_t end = text.find(close, start);
  if (end == std::string_view::npos) return false;
  *out = std::string(text.substr(start, end - start));
  *pos = end + close.size();
  return true;
}

// Wide enough that any hour and minute a table may hold cannot overflow.
int64_t StartMinute(const TTimeTableRow& row) {
  int hour = 0, minute = 0;
  StringToInt(row.hour, &hour);
  StringToInt(row.minute, &minute);
  return int64_t{hour} * 60 + minute;
}

// One entry runs from its "<BRODTIME>" to the next one; an entry without a
// time of the form h:m or without a code is left out, and the table goes on.
bool ParseEntry(std::string_view entry, TTimeTableRow* row) {
  size_t pos = 0;
  std::string time;
  if (!Section(entry, &pos, "<BRODTIME>", "</BRODTIME>", &time)) return false;
  size_t colon = time.find(':');
  if (colon == std::string::npos) return false;
  row->hour = time.substr(0, colon);
  row->minute = time.substr(colon + 1);
  return Section(entry, &pos, "<PROGCD>", "</PROGCD>", &row->code);
}

}  // namespace

void CTimeTable::Parse(std::string_view text) {
  rows_.clear();
  constexpr std::string_view kEntry = "<BRODTIME>";
  size_t start = text.find(kEntry);
  while (start != std::string_view::npos && rows_.size() < kMaxRows) {
    size_t next = text.find(kEntry, start + kEntry.size());
    TTimeTableRow row;
    if (ParseEntry(text.substr(start, next == std::string_view::npos ? next : next - start), &row))
      rows_.push_back(std::move(row));
    start = next;
  }
}

std::string CTimeTable::CodeAt(int minute) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (StartMinute(rows_[i]) > minute) return i == 0 ? kBeforeFirst : rows_[i - 1].code;
  }
  return rows_.empty() ? std::string() : rows_.back().code;
}

int CBroadcastClock::BroadcastMinute(int hour, int minute) {
  int now = hour * 60 + minute;
  return hour < 5 ? now + 1440 : now;
}

bool CBroadcastClock::Advance(int hour, int minute, int* now) {
  if (hour == 5 && minute == 0) {
    latest_ = 0;
    return false;
  }
  int current = BroadcastMinute(hour, minute);
  if (current < latest_) current = latest_;
  latest_ = current;
  *now = current;
  return true;
}
