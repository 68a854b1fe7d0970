// Number reading against its definition: every character of a field is a
// decimal place worth 10^(places after it), a digit adds digit x weight,
// anything else adds nothing; "-" makes the number negative while nothing
// non-zero was read and otherwise starts it again from zero. The sum wraps
// at the type's width.
#include <cctype>
#include <string>

#include "fuzzcheck.h"
#include "numberreader.h"

namespace {

template <typename Unsigned>
Unsigned ByWeights(std::string_view field) {
  Unsigned value = 0;
  bool negative = false;
  for (size_t p = 0; p < field.size(); ++p) {
    char c = field[p];
    if (c == '-') {
      if (value == 0) negative = true;
      value = 0;
      continue;
    }
    if (c < '0' || c > '9') continue;
    Unsigned weight = 1;
    for (size_t k = p + 1; k < field.size(); ++k) weight *= 10;
    value += static_cast<Unsigned>(c - '0') * weight;
  }
  return negative ? Unsigned{0} - value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view field = AsText(data, size);
  int value = 7;
  FUZZ_CHECK(StringToInt(field, &value));
  FUZZ_CHECK(static_cast<uint32_t>(value) == ByWeights<uint32_t>(field));
  int64_t wide = 7;
  FUZZ_CHECK(StringToInt64(field, &wide));
  FUZZ_CHECK(static_cast<uint64_t>(wide) == ByWeights<uint64_t>(field));

  uint8_t digit = 99;
  bool hex = HexDigitValue(field, &digit);
  FUZZ_CHECK(hex == (size == 1 && std::isxdigit(data[0])));
  if (hex) FUZZ_CHECK(digit == std::stoi(std::string(field), nullptr, 16));
  return 0;
}
