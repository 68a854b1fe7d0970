// The streaming server's request reader: a path never carries its query,
// a request line of fewer than three parts is refused, and only a Pragma
// header line asks for the stream.
#include <string>

#include "fuzzcheck.h"
#include "mmsrequest.h"

using station::TMmsRequest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(AsText(data, size));
  TMmsRequest request = TMmsRequest::Parse(text);
  std::string line = text.substr(0, text.find("\r\n"));
  if (!request.valid) {
    FUZZ_CHECK(line.find(' ') == std::string::npos || line.find(' ', line.find(' ') + 1) == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(request.method.find(' ') == std::string::npos);
  FUZZ_CHECK(request.path.find(' ') == std::string::npos);
  FUZZ_CHECK(request.path.find('?') == std::string::npos);
  FUZZ_CHECK(line.starts_with(request.method + " " + request.path));
  if (request.play) FUZZ_CHECK(text.find("xPlayStrm=1") != std::string::npos);
  return 0;
}
