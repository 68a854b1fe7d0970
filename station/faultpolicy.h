// Faults the station can be told to show on given paths, so the player's
// time-outs and recovery can be tried against a real server.
#pragma once

#include <string>
#include <vector>

namespace station {

class CFaultPolicy {
 public:
  enum class EFault {
    kNone,
    kSlow,        // accept the request and never answer
    kFail,        // answer at once with a server error
    kCloseEarly,  // cut the connection part-way through the body
  };

  // `pattern` is a path without query; a trailing "*" matches any path
  // that starts with the part before it.
  void Add(EFault fault, const std::string& pattern);
  EFault For(const std::string& path) const;
  bool Empty() const { return rules_.empty(); }

 private:
  struct TRule {
    EFault fault;
    std::string pattern;
  };
  std::vector<TRule> rules_;
};

}  // namespace station
