/*
 * Pulls the member's display name out of sign-on response headers. NameBytes finds the name key,
 * keeps the text up to the next "&", pairs its hexadecimal digits into bytes, and Name decodes
 * those bytes through the given code page.
 */
#include "membercookie.h"

#include "codepage.h"
#include "numberreader.h"

namespace {
constexpr std::string_view kNameKey = "USER%5FNAME=";
constexpr size_t kSkipped = 13;  // the key and the "%" that follows it
}  // namespace

std::string CMemberCookie::NameBytes(std::string_view headers) {
  size_t start = headers.find(kNameKey);
  if (start == std::string_view::npos) return {};
  size_t end = headers.find('&', start);
  // An empty result comes back when there is no "&" after the key, or when nothing follows the key
  // and its "%".
  if (end == std::string_view::npos || end - start <= kSkipped) return {};
  std::string_view digits = headers.substr(start + kSkipped, end - start - kSkipped);

  std::string name;
  int high = -1;
  for (char c : digits) {
    uint8_t nibble;
    // A character that is not a hex digit is skipped without breaking a pair, and a last unpaired
    // digit is dropped. For example, digits 4 and 1 give the byte 0x41.
    if (!HexDigitValue(std::string_view(&c, 1), &nibble)) continue;
    if (high < 0) {
      high = nibble;
      continue;
    }
    // Stops at kMaxNameBytes, so 99 is the longest name.
    if (name.size() == kMaxNameBytes) break;
    name.push_back(static_cast<char>(high * 16 + nibble));
    high = -1;
  }
  return name;
}

QString CMemberCookie::Name(std::string_view headers, const CCodePage& codePage) {
  return codePage.ToUnicode(QByteArray::fromStdString(NameBytes(headers)));
}
