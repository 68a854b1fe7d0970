/*
 * Checks the rules in the order they were added and returns the first match's fault, or kNone when
 * none matches. A pattern of just "*" compares an empty prefix and so matches every path.
 */
#include "faultpolicy.h"

namespace station {

void CFaultPolicy::Add(EFault fault, const std::string& pattern) { rules_.push_back({fault, pattern}); }

CFaultPolicy::EFault CFaultPolicy::For(const std::string& path) const {
  for (const TRule& rule : rules_) {
    const std::string& p = rule.pattern;
    if (!p.empty() && p.back() == '*') {
      if (path.compare(0, p.size() - 1, p, 0, p.size() - 1) == 0) return rule.fault;
    } else if (path == p) {
      return rule.fault;
    }
  }
  return EFault::kNone;
}

}  // namespace station
