/*
 * Turns a packet's ready time into its release time by adding a random hold, never earlier than
 * the previous release.
 */
#include "packetjitter.h"

#include <algorithm>
#include <memory>
#include <random>

namespace station {

namespace {

// Each call seeds its own engine, shared by all copies of the returned function.
CPacketJitter::Random Uniform() {
  auto engine = std::make_shared<std::minstd_rand>(std::random_device{}());
  return [engine](int max) { return std::uniform_int_distribution<int>(0, max)(*engine); };
}

}  // namespace

CPacketJitter::CPacketJitter(std::chrono::milliseconds max, Random random)
    : max_(std::max(max, std::chrono::milliseconds(0))), random_(random ? std::move(random) : Uniform()) {}

CPacketJitter::Clock::time_point CPacketJitter::Release(Clock::time_point ready) {
  if (max_.count() == 0) return ready;
  const Clock::time_point held = ready + std::chrono::milliseconds(random_(static_cast<int>(max_.count())));
  // With max 50: ready 0, draw 40 gives 40; ready 10, draw 5 gives 15, but 40 is returned.
  last_ = std::max(last_, held);
  return last_;
}

}  // namespace station
