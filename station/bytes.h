// Little-endian field access for the ASF and MMS framing, which store every
// number in Intel byte order regardless of the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace station {

inline uint64_t ReadLe(const uint8_t* p, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

inline void WriteLe(uint8_t* p, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) {
    p[i] = static_cast<uint8_t>(v & 0xFF);
    v >>= 8;
  }
}

inline void AppendLe(std::string& out, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) {
    out.push_back(static_cast<char>(v & 0xFF));
    v >>= 8;
  }
}

}  // namespace station
