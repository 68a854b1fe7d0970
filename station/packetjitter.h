// Irregular delays on a listener's stream, as a busy network gives them:
// every data packet is held back a random 0..max ms from the moment it
// could be sent, but never goes out before the packet ahead of it (one TCP
// connection keeps its bytes in order). A maximum of 0 holds nothing back.
#pragma once

#include <chrono>
#include <functional>

namespace station {

class CPacketJitter {
 public:
  using Clock = std::chrono::steady_clock;
  // A whole number from 0 to the given maximum, each equally likely.
  using Random = std::function<int(int max)>;

  explicit CPacketJitter(std::chrono::milliseconds max, Random random = {});

  // When a packet that is ready at `ready` goes out.
  Clock::time_point Release(Clock::time_point ready);

 private:
  std::chrono::milliseconds max_;
  Random random_;
  Clock::time_point last_{};
};

}  // namespace station
