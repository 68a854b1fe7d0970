#pragma once
// The broadcast day's time table and the choice of the programme on air.
// Times are minutes on the broadcast-day scale, 05:00 (300) to 28:59 (1739):
// the hours after midnight count as 24 to 28.

#include <string>
#include <string_view>
#include <vector>

struct TTimeTableRow {
  std::string hour;
  std::string minute;
  std::string code;
};

class CTimeTable {
 public:
  // Reads every "<BRODTIME>h:m</BRODTIME> ... <PROGCD>code</PROGCD>" in
  // order; everything else is ignored.
  void Parse(std::string_view text);
  const std::vector<TTimeTableRow>& Rows() const { return rows_; }

  // The code of the programme running at `minute`: "0000517" before the
  // first programme, the last one's code after its start, empty for an
  // empty table.
  std::string CodeAt(int minute) const;

  static constexpr const char* kBeforeFirst = "0000517";
  // A table never holds more programmes than this; the rest is ignored.
  static constexpr size_t kMaxRows = 2000;

 private:
  std::vector<TTimeTableRow> rows_;
};

// The broadcast-day clock of the guide: it never runs backwards within a day.
class CBroadcastClock {
 public:
  static int BroadcastMinute(int hour, int minute);
  // False at exactly 05:00, when a new broadcast day starts (the clock is
  // reset); otherwise sets `minute` to the later of now and the latest seen.
  bool Advance(int hour, int minute, int* now);

 private:
  int latest_ = 0;
};
