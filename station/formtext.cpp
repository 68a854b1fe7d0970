/*
 * Decodes form bodies and hexadecimal names from requests and renders request values for the
 * station's one-line output, using CCodePage for percent decoding and CP949 conversion.
 */
#include "formtext.h"

#include "codepage.h"

#include <cstdio>

namespace station {

std::map<std::string, std::string> ParseForm(const std::string& body) {
  std::map<std::string, std::string> fields;
  size_t at = 0;
  // The <= also takes the piece after a trailing "&", which is empty and so left out. An empty
  // body ends after one empty piece.
  while (at <= body.size()) {
    size_t end = body.find('&', at);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(at, end - at);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos)
      fields[CCodePage::PercentDecode(pair.substr(0, eq), true)] = CCodePage::PercentDecode(pair.substr(eq + 1), true);
    at = end + 1;
  }
  return fields;
}

std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string OneLine(const std::string& cp949) {
  // Bytes that are not valid CP949 are shown as they came; a tab becomes \x09 and a quote \x22.
  std::string text = CCodePage::ToUtf8(cp949).value_or(cp949), line;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      line += escaped;
    } else {
      line += static_cast<char>(c);
    }
  }
  return line;
}

}  // namespace station
