// The framing of MMS over HTTP: every piece of the ASF stream travels in a
// chunk with a four-byte preamble (type, length of the rest) and, for header
// and data chunks, eight more bytes (sequence number, incarnation, flags and
// the length again, which libVLC checks against the first one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace station {

class CMmsChunk {
 public:
  static constexpr uint16_t kHeader = 0x4824;  // "$H"
  static constexpr uint16_t kData = 0x4424;    // "$D"
  static constexpr uint16_t kEnd = 0x4524;     // "$E"
  // The length fields are 16 bits wide and count the eight bytes after
  // the preamble too.
  static constexpr size_t kMaxPayload = 0xFFFF - 8;

  static std::string Make(uint16_t type, uint32_t sequence, uint8_t flags, const void* payload, size_t size);
  static std::string Make(uint16_t type, uint32_t sequence, uint8_t flags, const std::string& payload) {
    return Make(type, sequence, flags, payload.data(), payload.size());
  }
};

}  // namespace station
