// The station's request texts: a form body yields at most one field per
// "&"-separated pair, hexadecimal names decode to half their length, and a
// value written to the station's output stays on one line, quotes and
// backslashes escaped.
#include <string>

#include "formtext.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(AsText(data, size));

  auto fields = station::ParseForm(text);
  size_t pairs = 1;
  for (char c : text) pairs += c == '&';
  FUZZ_CHECK(fields.size() <= pairs);

  auto bytes = station::FromHex(text);
  if (bytes) FUZZ_CHECK(bytes->size() * 2 == text.size());

  std::string line = station::OneLine(text);
  for (size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    FUZZ_CHECK(c >= 0x20 && c != 0x7f && c != '"');
    if (c == '\\') {
      FUZZ_CHECK(line.compare(i, 2, "\\x") == 0 && i + 3 < line.size());
      i += 3;
    }
  }
  return 0;
}
