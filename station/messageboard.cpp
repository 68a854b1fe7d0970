/*
 * Keeps posts per programme under one mutex. Add appends in arrival order, and List returns a
 * reversed copy, which is empty for an unknown programme.
 */
#include "messageboard.h"

namespace station {

void CMessageBoard::Add(const std::string& programme, TPost post) {
  std::lock_guard lock(mutex_);
  posts_[programme].push_back(std::move(post));
}

std::vector<CMessageBoard::TPost> CMessageBoard::List(const std::string& programme) const {
  std::lock_guard lock(mutex_);
  auto it = posts_.find(programme);
  if (it == posts_.end()) return {};
  return {it->second.rbegin(), it->second.rend()};
}

}  // namespace station
