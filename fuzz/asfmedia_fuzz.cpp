// The station's ASF reader and the MMS framing of what it read: a file it
// accepts frames into chunks whose two length fields tell the truth, and
// every packet moved to a later moment still reads as the same packet,
// that much later.
#include <string>
#include <vector>

#include "asfmedia.h"
#include "bytes.h"
#include "fuzzcheck.h"
#include "mmschunk.h"

using namespace station;

namespace {

void CheckChunk(const std::string& chunk, size_t payload) {
  FUZZ_CHECK(chunk.size() == payload + 12);
  const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.data());
  FUZZ_CHECK(ReadLe(bytes + 2, 2) == payload + 8);
  FUZZ_CHECK(ReadLe(bytes + 10, 2) == payload + 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto media = CAsfMedia::FromBytes(std::string(AsText(data, size)), error);
  if (!media) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  CheckChunk(CMmsChunk::Make(CMmsChunk::kHeader, 0, 0x0C, media->LiveHeader()), media->LiveHeader().size());
  FUZZ_CHECK(media->LoopDurationMs() > 0);
  constexpr uint32_t kDelta = 12800;
  for (size_t i = 0; i < media->PacketCount(); ++i) {
    const uint8_t* packet = media->PacketData(i);
    std::vector<uint8_t> moved(packet, packet + media->PacketSize());
    const CAsfPacket& layout = media->Layout(i);
    layout.Shift(moved.data(), kDelta, media->ObjectsPerLoop());
    CheckChunk(CMmsChunk::Make(CMmsChunk::kData, static_cast<uint32_t>(i), 0, moved.data(), moved.size()),
               moved.size());
    auto again = CAsfPacket::Parse(moved.data(), moved.size());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->SendTime() == layout.SendTime() + kDelta);
    FUZZ_CHECK(again->Payloads().size() == layout.Payloads().size());
    for (size_t p = 0; p < layout.Payloads().size(); ++p) {
      const auto& before = layout.Payloads()[p];
      const auto& after = again->Payloads()[p];
      FUZZ_CHECK(after.stream == before.stream);
      if (before.presentationTimeAt != 0) FUZZ_CHECK(after.presentationTime == before.presentationTime + kDelta);
    }
  }
  return 0;
}
