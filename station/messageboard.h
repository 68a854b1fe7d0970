// The programmes' message boards. Posts are kept in memory for the run, as
// CP949 bytes exactly as they were posted.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace station {

class CMessageBoard {
 public:
  struct TPost {
    std::string time;  // broadcaster's local time, "YYYY-MM-DD hh:mm"
    std::string userId;
    std::string writer;    // CP949
    std::string contents;  // CP949
  };

  void Add(const std::string& programme, TPost post);
  // Newest first.
  std::vector<TPost> List(const std::string& programme) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<TPost>> posts_;
};

}  // namespace station
