/*
 * Frames a payload as an MMS chunk: 12 bytes of preamble and fields, then the payload. A 100-byte
 * payload makes 112 bytes, with both length fields 108.
 */
#include "mmschunk.h"

#include "bytes.h"

namespace station {

std::string CMmsChunk::Make(uint16_t type, uint32_t sequence, uint8_t flags, const void* payload, size_t size) {
  const uint64_t rest = size + 8;
  std::string out;
  out.reserve(4 + rest);
  AppendLe(out, type, 2);
  AppendLe(out, rest, 2);
  AppendLe(out, sequence, 4);
  out.push_back(0);  // incarnation
  out.push_back(static_cast<char>(flags));
  AppendLe(out, rest, 2);
  out.append(static_cast<const char*>(payload), size);
  return out;
}

}  // namespace station
