// One live channel: plays its media in a loop against the wall clock, as a
// broadcast does, and keeps the last few seconds of framed data chunks so a
// new listener can start at once instead of waiting for the next packets.
#pragma once

#include "asfmedia.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace station {

class CLiveChannel {
 public:
  using Clock = std::chrono::steady_clock;
  struct TChunk {
    uint64_t sequence = 0;
    Clock::time_point due;
    bool sync = false;
    std::shared_ptr<const std::string> bytes;
  };

  CLiveChannel(std::string path, std::shared_ptr<const CAsfMedia> media,
               std::chrono::milliseconds burst = std::chrono::milliseconds(4000));

  const std::string& Path() const { return path_; }
  // How much recent air a new listener is sent at once.
  std::chrono::milliseconds Burst() const { return burst_; }
  const std::shared_ptr<const std::string>& HeaderChunk() const { return header_; }

  // Goes on air: the first packet is due at `start`.
  void Start(Clock::time_point start);
  // Frames every packet whose moment has come; returns how many.
  size_t Advance(Clock::time_point now);
  Clock::time_point NextDue() const { return nextDue_; }

  // Where a new listener starts: the oldest point within the burst from
  // which a decoder can begin (a key frame for video).
  uint64_t JoinSequence() const;
  // One beyond the newest chunk on air.
  uint64_t EndSequence() const { return nextSequence_; }
  // The chunk with that sequence number, or null when it has left the
  // window (or is not yet on air).
  const TChunk* Find(uint64_t sequence) const;

 private:
  void Publish(Clock::time_point due);
  Clock::time_point DueOf(uint64_t loop, size_t index) const;

  std::string path_;
  std::shared_ptr<const CAsfMedia> media_;
  std::chrono::milliseconds burst_;
  std::shared_ptr<const std::string> header_;
  Clock::time_point start_;
  uint64_t loop_ = 0;
  size_t index_ = 0;
  uint64_t nextSequence_ = 1;
  Clock::time_point nextDue_;
  std::deque<TChunk> window_;
};

}  // namespace station
