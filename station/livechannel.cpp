#include "livechannel.h"

#include "mmschunk.h"

#include <vector>

namespace station {

namespace {
// The header chunk carries flag bits 0x0C, as encoders that write this
// framing set them; data chunks carry none.
constexpr uint8_t kHeaderFlags = 0x0C;
}  // namespace

CLiveChannel::CLiveChannel(std::string path, std::shared_ptr<const CAsfMedia> media, std::chrono::milliseconds burst)
    : path_(std::move(path)), media_(std::move(media)), burst_(burst) {
  header_ =
      std::make_shared<const std::string>(CMmsChunk::Make(CMmsChunk::kHeader, 0, kHeaderFlags, media_->LiveHeader()));
}

void CLiveChannel::Start(Clock::time_point start) {
  start_ = start;
  loop_ = 0;
  index_ = 0;
  nextDue_ = DueOf(0, 0);
}

CLiveChannel::Clock::time_point CLiveChannel::DueOf(uint64_t loop, size_t index) const {
  const uint32_t first = media_->Layout(0).SendTime();
  const uint32_t send = media_->Layout(index).SendTime();
  const uint64_t offset = loop * media_->LoopDurationMs() + (send >= first ? send - first : 0);
  return start_ + std::chrono::milliseconds(offset);
}

size_t CLiveChannel::Advance(Clock::time_point now) {
  size_t published = 0;
  while (nextDue_ <= now) {
    Publish(nextDue_);
    ++published;
    if (++index_ == media_->PacketCount()) {
      index_ = 0;
      ++loop_;
    }
    // Send times never run backwards on air, even if the file's do.
    nextDue_ = std::max(nextDue_, DueOf(loop_, index_));
  }
  const Clock::time_point keepFrom = now - 2 * burst_;
  while (!window_.empty() && window_.front().due < keepFrom) window_.pop_front();
  return published;
}

void CLiveChannel::Publish(Clock::time_point due) {
  const size_t size = media_->PacketSize();
  std::vector<uint8_t> packet(media_->PacketData(index_), media_->PacketData(index_) + size);
  // Each pass is moved one loop further on, so clients see time and media
  // object numbers run on across the seam instead of jumping back.
  std::map<uint8_t, uint32_t> objectDelta;
  for (auto [stream, perLoop] : media_->ObjectsPerLoop()) objectDelta[stream] = static_cast<uint32_t>(loop_ * perLoop);
  media_->Layout(index_).Shift(packet.data(), static_cast<uint32_t>(loop_ * media_->LoopDurationMs()), objectDelta);
  TChunk chunk;
  chunk.sequence = nextSequence_++;
  chunk.due = due;
  chunk.sync = media_->IsSyncPoint(index_);
  chunk.bytes = std::make_shared<const std::string>(
      CMmsChunk::Make(CMmsChunk::kData, static_cast<uint32_t>(chunk.sequence), 0, packet.data(), size));
  window_.push_back(std::move(chunk));
}

uint64_t CLiveChannel::JoinSequence() const {
  if (window_.empty()) return nextSequence_;
  const Clock::time_point from = window_.back().due - burst_;
  const TChunk* latestSync = nullptr;
  for (const TChunk& c : window_) {
    if (!c.sync) continue;
    if (c.due >= from) return c.sequence;
    latestSync = &c;
  }
  return latestSync ? latestSync->sequence : nextSequence_;
}

const CLiveChannel::TChunk* CLiveChannel::Find(uint64_t sequence) const {
  if (window_.empty() || sequence < window_.front().sequence || sequence > window_.back().sequence) return nullptr;
  return &window_[sequence - window_.front().sequence];
}

}  // namespace station
