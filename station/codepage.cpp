/*
 * Converts texts between UTF-8 and CP949 through iconv and rewrites them for the wire: CR LF line
 * ends, percent escapes both ways, and HTML escaping. All the functions keep no state between
 * calls. They work byte by byte on std::string, so CP949 bytes pass through untouched unless they
 * equal one of the ASCII characters being handled.
 */
#include "codepage.h"

#include <iconv.h>
#include <cerrno>

namespace station {

namespace {

// The output buffer starts at twice the input plus 16 bytes and doubles whenever iconv reports
// E2BIG, keeping what was already written. Any other iconv error (a sequence that cannot be
// converted or is cut off) yields nothing.
std::optional<std::string> Convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  bool ok = true;
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        const size_t used = out.size() - dstLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
        continue;
      }
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - dstLeft);
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> CCodePage::FromUtf8(const std::string& utf8) { return Convert("CP949", "UTF-8", utf8); }

std::optional<std::string> CCodePage::ToUtf8(const std::string& cp949) { return Convert("UTF-8", "CP949", cp949); }

std::string CCodePage::CrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is dropped so that the LF below writes the pair once: "a\r\nb\nc"
    // becomes "a\r\nb\r\nc". A lone CR is kept as it is.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n')
      out += "\r\n";
    else
      out += text[i];
  }
  return out;
}

std::string CCodePage::PercentEncodeAll(const std::string& bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string CCodePage::PercentDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the percent sign; "%4" at the end or "%zz" is copied as
    // it stands, so "%41%zz" decodes to "A%zz".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += (plusIsSpace && text[i] == '+') ? ' ' : text[i];
  }
  return out;
}

std::string CCodePage::HtmlEscape(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace station
