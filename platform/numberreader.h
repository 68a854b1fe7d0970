#pragma once
// The numbers of the broadcaster's files and of skin layouts, and the
// values after a key in such a text. Numbers read by place: every character of a field is a decimal place and
// non-digits count as 0, so "12" reads 12 but "12 " reads 120, and "2.01" reads 2001. Leading blanks and line breaks
// are harmless. Nothing here touches a global.

#include <cstdint>
#include <string_view>

// Always true; see above for how a field reads.
bool StringToInt(std::string_view field, int* value);
bool StringToInt64(std::string_view field, int64_t* value);
// One hexadecimal digit, any case; false for anything else, two characters included.
bool HexDigitValue(std::string_view text, uint8_t* value);
// Finds the first occurrence of `key` (brackets included, case-sensitive)
// in `text` and reads `count` comma-separated values after it into
// `values`, the last one ending at a carriage return. False when the key or
// a separator is missing; values read before that stay written.
bool ReadKeyValues(std::string_view text, std::string_view key, int* values, int count);
