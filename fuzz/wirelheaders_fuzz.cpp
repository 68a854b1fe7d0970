// Wirel's header text, as the service reads it line by line: the status
// line, then one "Name: value" line for each header (each Set-Cookie of a
// joined list on its own), and no line end anywhere else.
//
// Input: two status bytes, the reason phrase, then names and values, each
// ended by a 0x00 byte.
#include <string>

#include "fuzzcheck.h"
#include "qtbytes.h"
#include "wirel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int status = data[0] * 256 + data[1];
  std::string_view rest = AsText(data + 2, size - 2);
  QByteArray reason = Bytes(TakeUntil(&rest, '\0'));
  QList<std::pair<QByteArray, QByteArray>> headers;
  size_t expectedLines = 1;
  while (!rest.empty()) {
    QByteArray name = Bytes(TakeUntil(&rest, '\0'));
    QByteArray value = Bytes(TakeUntil(&rest, '\0'));
    expectedLines += static_cast<size_t>(value.count('\n')) + 1;
    headers.push_back({name, value});
  }

  std::string text = CWirel::HeaderText(status, reason, headers);
  FUZZ_CHECK(text.starts_with("HTTP/1.1 " + std::to_string(status) + " "));
  FUZZ_CHECK(text.ends_with("\r\n"));
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    size_t end = text.find("\r\n", at);
    std::string_view line = std::string_view(text).substr(at, end - at);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    if (lines > 0) FUZZ_CHECK(line.find(": ") != std::string_view::npos);
    at = end + 2;
  }
  FUZZ_CHECK(lines == expectedLines);
  return 0;
}
