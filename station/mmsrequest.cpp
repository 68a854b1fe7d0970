#include "mmsrequest.h"

#include <strings.h>
#include <cstring>

namespace station {

namespace {
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}
}  // namespace

TMmsRequest TMmsRequest::Parse(const std::string& req) {
  TMmsRequest request;
  const size_t lineEnd = req.find("\r\n");
  const std::string line = req.substr(0, lineEnd);
  const size_t sp1 = line.find(' ');
  const size_t sp2 = line.find(' ', sp1 + 1);
  // Fewer than two spaces leaves the request invalid with an empty method and path; "GET /live?x=1
  // HTTP/1.0" gives method GET and path /live.
  if (sp1 == std::string::npos || sp2 == std::string::npos) return request;
  request.valid = true;
  request.method = line.substr(0, sp1);
  request.path = line.substr(sp1 + 1, sp2 - sp1 - 1);
  request.path = request.path.substr(0, request.path.find('?'));

  // `at` sits on the CRLF ending the previous line; the loop stops once no further CRLF is found.
  for (size_t at = lineEnd; at != std::string::npos && at + 2 < req.size();) {
    const size_t next = req.find("\r\n", at + 2);
    const std::string header = req.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    if (StartsWithNoCase(header, "Pragma:") && header.find("xPlayStrm=1") != std::string::npos) request.play = true;
    at = next;
  }
  return request;
}

}  // namespace station
