#pragma once
// The broadcaster's bracket-tag files: a key such as "[TITLE]" stands alone
// on its line, its value starts on the next line and runs to the next line
// that begins with "[" (the next CR LF followed by "["). So every value needs
// another tag after it; values are taken as they are, without trimming.

#include <string>
#include <string_view>

class CTagText {
 public:
  // The value of the first occurrence of `key`; empty when the key or the
  // end of its value is missing.
  static std::string Value(std::string_view text, std::string_view key);
  // The same, but the value ends only at CR LF + `endTag` (for values that
  // may hold lines starting with "[").
  static std::string ValueUntil(std::string_view text, std::string_view key, std::string_view endTag);
  // The one character on the line after `key`, or 0.
  static char CharAfter(std::string_view text, std::string_view key);
};
