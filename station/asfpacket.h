// The layout of one ASF data packet: where its send time, presentation times
// and media object numbers sit, so that a looping live channel can move a
// packet to a later moment without re-encoding it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace station {

class CAsfPacket {
 public:
  struct TPayload {
    uint8_t stream = 0;
    bool keyFrame = false;
    bool startsObject = false;  // first fragment of a media object
    uint32_t objectNumber = 0;
    int objectNumberWidth = 0;  // bytes; 0 when the packet leaves it out
    size_t objectNumberAt = 0;
    uint32_t presentationTime = 0;  // milliseconds
    size_t presentationTimeAt = 0;  // 0 when not present
  };

  // Reads the layout of `size` bytes at `data`; nothing when the packet
  // uses a form this reader does not know or is cut short.
  static std::optional<CAsfPacket> Parse(const uint8_t* data, size_t size);

  uint32_t SendTime() const { return sendTime_; }
  const std::vector<TPayload>& Payloads() const { return payloads_; }

  // Moves a copy of the packet `deltaMs` later and advances each stream's
  // media object numbers by that stream's entry in `objectDelta`.
  void Shift(uint8_t* data, uint32_t deltaMs, const std::map<uint8_t, uint32_t>& objectDelta) const;

 private:
  size_t sendTimeAt_ = 0;
  uint32_t sendTime_ = 0;
  std::vector<TPayload> payloads_;
};

}  // namespace station
