// What a listener asks the streaming server for: the request line's method
// and path (without its query) and whether a Pragma asks for the stream
// itself ("xPlayStrm=1") rather than only its description.
#pragma once

#include <string>

namespace station {

struct TMmsRequest {
  bool valid = false;  // a request line of three parts
  std::string method;
  std::string path;
  bool play = false;

  // `text` is the request up to and including its blank line.
  static TMmsRequest Parse(const std::string& text);
};

}  // namespace station
