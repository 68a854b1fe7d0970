// The member's name from the sign-on answer's cookie: at most 99 bytes,
// and nothing at all without the cookie's key and its "&".
#include "codepage.h"
#include "fuzzcheck.h"
#include "membercookie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view headers = AsText(data, size);
  std::string name = CMemberCookie::NameBytes(headers);
  FUZZ_CHECK(name.size() <= CMemberCookie::kMaxNameBytes);
  size_t key = headers.find("USER%5FNAME=");
  if (key == std::string_view::npos || headers.find('&', key) == std::string_view::npos) FUZZ_CHECK(name.empty());
  // Two hexadecimal digits make each byte of the name.
  if (!name.empty()) FUZZ_CHECK(headers.substr(key, headers.find('&', key) - key).size() >= 13 + 2 * name.size());
  CMemberCookie::Name(headers, CCodePage());
  return 0;
}
