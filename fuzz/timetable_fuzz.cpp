// The time table: never more rows than a table holds, every row read from
// its tags, and the programme on air always one of the table's.
#include "fuzzcheck.h"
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
  for (int minute : {-1, 0, 299, 300, 659, 1439, 1440, 1739, 1740, 1 << 30}) {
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
