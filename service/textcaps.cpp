/*
 * Text is capped in bytes: Cut keeps a prefix that never splits a pair, and Whole keeps all or
 * nothing.
 */
#include "textcaps.h"

std::string CTextCaps::Cut(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t end = 0;
  while (end < text.size()) {
    // A lead byte that is the last byte counts alone; "AB\x81\x40" capped at 3 stops at 2, since
    // the pair would end at 4.
    size_t next = end + (static_cast<unsigned char>(text[end]) >= 0x81 && end + 1 < text.size() ? 2 : 1);
    if (next > maxBytes) break;
    end = next;
  }
  return std::string(text.substr(0, end));
}

std::string CTextCaps::Whole(std::string_view text, size_t maxBytes) {
  return text.size() <= maxBytes ? std::string(text) : std::string();
}
