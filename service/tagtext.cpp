/*
 * Each lookup finds a key and returns what follows its line break up to a terminator: Value stops
 * at CR LF plus "[", and ValueUntil stops at CR LF plus a chosen end tag.
 */
#include "tagtext.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";

std::string Between(std::string_view text, std::string_view key, std::string_view terminator) {
  size_t found = text.find(key);
  if (found == std::string_view::npos) return {};
  size_t keyEnd = found + key.size();
  // The terminator starts with the key line's own break when the value is empty.
  size_t end = text.find(terminator, keyEnd);
  // In "[TITLE]\r\nHi\r\n[END]" the key ends at 7, start is 9 and the terminator sits at 11,
  // giving "Hi"; in "[TITLE]\r\n[END]" it sits at 7, before start, so the value is empty.
  size_t start = keyEnd + kLineBreak.size();
  if (end == std::string_view::npos || end < start) return {};
  return std::string(text.substr(start, end - start));
}

}  // namespace

std::string CTagText::Value(std::string_view text, std::string_view key) { return Between(text, key, "\r\n["); }

std::string CTagText::ValueUntil(std::string_view text, std::string_view key, std::string_view endTag) {
  return Between(text, key, std::string(kLineBreak) + std::string(endTag));
}

char CTagText::CharAfter(std::string_view text, std::string_view key) {
  size_t found = text.find(key);
  if (found == std::string_view::npos) return 0;
  size_t at = found + key.size() + kLineBreak.size();
  return at < text.size() ? text[at] : 0;
}
