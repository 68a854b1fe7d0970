// The broadcaster's texts travel in its Windows code page (CP949, Korean)
// with CR LF line ends; the editable data is kept as UTF-8 and converted at
// the boundary.
#pragma once

#include <optional>
#include <string>

namespace station {

class CCodePage {
 public:
  // UTF-8 to CP949; nothing when a character has no CP949 form.
  static std::optional<std::string> FromUtf8(const std::string& utf8);
  static std::optional<std::string> ToUtf8(const std::string& cp949);
  // Every line end (LF or CR LF) becomes CR LF.
  static std::string CrLf(const std::string& text);
  // Every byte as "%XX" (upper-case hex), letters and digits included, as
  // the broadcaster's sites write names into cookies.
  static std::string PercentEncodeAll(const std::string& bytes);
  // "%XX" to bytes; "+" to a space when `plusIsSpace`.
  static std::string PercentDecode(const std::string& text, bool plusIsSpace);
  // HTML escaping that is safe on CP949 bytes (its trail bytes never take
  // the values of < > & or ").
  static std::string HtmlEscape(const std::string& bytes);
};

}  // namespace station
