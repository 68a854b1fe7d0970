#include "numberreader.h"

#include <bit>
#include <limits>

namespace {

// The number is the sum of digit x 10^(places after it), which is the same
// as reading left to right and multiplying by ten at every character. A "-"
// makes the number negative while that sum is still zero, and otherwise
// starts it again from zero. Arithmetic wraps at the type's width, so in a
// long field the sum so far (`value` x 10^(places left)) can wrap to zero
// while `value` does not: 10^k is 2^k times an odd number, so the product is
// zero exactly when the trailing zero bits of `value` and k reach the width.
template <typename Unsigned>
bool SumIsZero(Unsigned value, size_t placesLeft) {
  return value == 0 ||
         static_cast<size_t>(std::countr_zero(value)) + placesLeft >= std::numeric_limits<Unsigned>::digits;
}

template <typename Unsigned>
Unsigned ReadByPlace(std::string_view field, bool* negative) {
  Unsigned value = 0;
  *negative = false;
  for (size_t p = 0; p < field.size(); ++p) {
    char c = field[p];
    if (c == '-') {
      if (SumIsZero(value, field.size() - p)) *negative = true;
      value = 0;
    } else {
      Unsigned digit = (c >= '0' && c <= '9') ? static_cast<Unsigned>(c - '0') : 0;
      value = value * 10 + digit;
    }
  }
  return value;
}

}  // namespace

bool StringToInt(std::string_view field, int* value) {
  bool negative;
  uint32_t v = ReadByPlace<uint32_t>(field, &negative);
  if (negative) v = 0u - v;
  *value = static_cast<int>(v);
  return true;
}

bool StringToInt64(std::string_view field, int64_t* value) {
  bool negative;
  uint64_t v = ReadByPlace<uint64_t>(field, &negative);
  if (negative) v = 0u - v;
  *value = static_cast<int64_t>(v);
  return true;
}

bool HexDigitValue(std::string_view text, uint8_t* value) {
  if (text.size() != 1) return false;
  char c = text[0];
  if (c >= '0' && c <= '9')
    *value = static_cast<uint8_t>(c - '0');
  else if (c >= 'a' && c <= 'f')
    *value = static_cast<uint8_t>(c - 'a' + 10);
  else if (c >= 'A' && c <= 'F')
    *value = static_cast<uint8_t>(c - 'A' + 10);
  else
    return false;
  return true;
}

bool ReadKeyValues(std::string_view text, std::string_view key, int* values, int count) {
  size_t found = key.empty() ? std::string_view::npos : text.find(key);
  if (found == std::string_view::npos) return false;
  size_t start = found + key.size();
  for (int i = 0; i < count; ++i) {
    char separator = i + 1 < count ? ',' : '\r';
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) return false;
    StringToInt(text.substr(start, end - start), &values[i]);
    start = end + 1;
  }
  return true;
}
