// The time table: never more rows than a table holds, every row read from
// its tags, and the programme on air always one of the table's, at every
// minute where the answer can change (each row's start and either side of
// it) and at the day's edges.
#include <climits>
#include <vector>

#include "fuzzcheck.h"
#include "numberreader.h"
#include "timetable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = AsText(data, size);
  CTimeTable table;
  table.Parse(text);
  const auto& rows = table.Rows();
  FUZZ_CHECK(rows.size() <= CTimeTable::kMaxRows);
  for (const TTimeTableRow& row : rows) {
    FUZZ_CHECK(text.find("<PROGCD>" + row.code + "</PROGCD>") != std::string_view::npos);
    FUZZ_CHECK(text.find(row.hour + ":" + row.minute + "</BRODTIME>") != std::string_view::npos);
  }
  std::vector<int> minutes = {-1, 0, 299, 300, 659, 1439, 1440, 1739, 1740, 1 << 30};
  for (const TTimeTableRow& row : rows) {
    int hour = 0, minute = 0;
    StringToInt(row.hour, &hour);
    StringToInt(row.minute, &minute);
    const int64_t start = int64_t{hour} * 60 + minute;
    for (int64_t near : {start - 1, start, start + 1})
      if (near >= INT_MIN && near <= INT_MAX) minutes.push_back(static_cast<int>(near));
  }
  for (int minute : minutes) {
    std::string code = table.CodeAt(minute);
    if (rows.empty()) {
      FUZZ_CHECK(code.empty());
      continue;
    }
    bool known = code == CTimeTable::kBeforeFirst;
    for (const TTimeTableRow& row : rows) known = known || row.code == code;
    FUZZ_CHECK(known);
  }
  return 0;
}
