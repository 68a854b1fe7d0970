#pragma once
// The member's display name, as the sign-on answer carries it in its cookie:
// "USER%5FNAME=%" followed by the name's bytes as hexadecimal pairs in the
// broadcaster's code page, up to the next "&".

#include <QString>
#include <string>
#include <string_view>

class CCodePage;

class CMemberCookie {
 public:
  // The name's bytes: of the text from "USER%5FNAME=" to the next "&", the
  // first 13 characters are skipped and every hexadecimal digit of the rest
  // is paired, high half first; anything else is ignored. At most 99 bytes.
  static std::string NameBytes(std::string_view headers);
  static QString Name(std::string_view headers, const CCodePage& codePage);

  static constexpr size_t kMaxNameBytes = 99;
};
