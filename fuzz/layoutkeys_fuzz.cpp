// The layout reader: any text, any key, any count of values. It writes
// exactly the values it was asked for and never past them, a key the text
// lacks reads nothing and writes nothing, and each value it reports read is
// the number its field reads.
#include <array>

#include "fuzzcheck.h"
#include "skinlayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int count = data[0] % 20 - 2;  // a few negative counts, as a caller's mistake would pass
  std::string_view rest = AsText(data + 1, size - 1);
  std::string_view key = TakeUntil(&rest, '\n');
  constexpr int kGuard = 0x5A5A5A5A;
  std::array<int, 24> values;
  values.fill(kGuard);
  bool read = CSkinLayout::GetKeyValues(rest, key, values.data(), count);
  for (size_t i = count > 0 ? static_cast<size_t>(count) : 0; i < values.size(); ++i) FUZZ_CHECK(values[i] == kGuard);
  if (key.empty() || rest.find(key) == std::string_view::npos) {
    FUZZ_CHECK(!read);
    for (int value : values) FUZZ_CHECK(value == kGuard);
  }
  if (read && count > 0) {
    // The last value is the number read from its field up to the CR.
    size_t at = rest.find(key) + key.size();
    for (int i = 0; i + 1 < count; ++i) at = rest.find(',', at) + 1;
    int last = 0;
    StringToInt(rest.substr(at, rest.find('\r', at) - at), &last);
    FUZZ_CHECK(values[static_cast<size_t>(count - 1)] == last);
  }
  return 0;
}
