/*
 * Tests the station's ASF handling on media files found through TOBRI_STATION_MEDIA, or the
 * current folder when that is unset. CAsfMedia loads a file into a header patched for live
 * broadcast, fixed-size packets, a loop length and per-stream object counts; CAsfPacket parses one
 * packet and shifts its times and object numbers; CLiveChannel releases the packets on a clock,
 * looping with times moved on by one loop each pass. The refusal test builds broken inputs from a
 * good file and checks that each one is refused with an error message.
 */
#include "asfmedia.h"
#include "bytes.h"
#include "livechannel.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace station;

namespace {

std::string MediaPath(const std::string& name) {
  const char* dir = std::getenv("TOBRI_STATION_MEDIA");
  return std::string(dir ? dir : ".") + "/" + name;
}

// A failed load records the error and returns null, so callers still ASSERT before use.
std::shared_ptr<const CAsfMedia> LoadOrFail(const std::string& name) {
  std::string error;
  auto media = CAsfMedia::Load(MediaPath(name), error);
  EXPECT_TRUE(media) << error;
  return media;
}

// Offset of the File Properties Object inside a header.
size_t FindFileProperties(const std::string& header) {
  const unsigned char guid[] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11};
  // find yields npos when these bytes are absent, which the caller asserts against.
  return header.find(std::string(reinterpret_cast<const char*>(guid), sizeof guid));
}

}  // namespace

TEST(StationAsfMedia, LiveHeaderIsPatchedForBroadcast) {
  for (const char* name : {"L-FM_300k.asf", "L-VFM_300k.asf"}) {
    auto media = LoadOrFail(name);
    ASSERT_TRUE(media);
    const std::string& h = media->LiveHeader();
    const auto* p = reinterpret_cast<const uint8_t*>(h.data());
    // The header's total size is the 8-byte little-endian value at offset 16; the live header is
    // that header followed by a 50-byte Data Object header with no packets.
    const size_t headerSize = ReadLe(p + 16, 8);
    ASSERT_EQ(h.size(), headerSize + 50) << name;
    const size_t fp = FindFileProperties(h);
    ASSERT_NE(fp, std::string::npos);
    // Offsets within the File Properties Object: the packet count at 56, the play duration at 64
    // and the flags at 88, whose bit 0 is checked.
    EXPECT_EQ(ReadLe(p + fp + 56, 8), 0xFFFFFFFFULL) << "packet count unknown";
    EXPECT_EQ(p[fp + 88] & 1, 1) << "broadcast flag";
    EXPECT_EQ(ReadLe(p + fp + 64, 8), 0u) << "no play duration";
    EXPECT_EQ(ReadLe(p + headerSize + 16, 8), 50u) << "Data Object size";
    EXPECT_EQ(ReadLe(p + headerSize + 40, 8), 0u) << "Data Object packets";
  }
}

TEST(StationAsfMedia, LoopsOnFrameBoundaries) {
  auto fm = LoadOrFail("L-FM_300k.asf");
  auto vfm = LoadOrFail("L-VFM_300k.asf");
  ASSERT_TRUE(fm && vfm);
  // 200 audio frames of 64 ms make 12 800 ms, the same for both files.
  EXPECT_EQ(fm->LoopDurationMs(), 12800u);
  EXPECT_EQ(vfm->LoopDurationMs(), 12800u);
  EXPECT_FALSE(fm->HasVideo());
  EXPECT_TRUE(vfm->HasVideo());
  EXPECT_EQ(fm->PacketSize(), 3200u);
  // 200 sound frames of 64 ms per pass.
  ASSERT_EQ(fm->ObjectsPerLoop().size(), 1u);
  EXPECT_EQ(fm->ObjectsPerLoop().begin()->second, 200u);
  // Video starts at a key frame; not every packet is a place to start.
  EXPECT_TRUE(vfm->IsSyncPoint(0));
  size_t syncs = 0;
  for (size_t i = 0; i < vfm->PacketCount(); ++i) syncs += vfm->IsSyncPoint(i);
  // Between 10 and a quarter of the packets begin at a key frame.
  EXPECT_GE(syncs, 10u);
  EXPECT_LT(syncs, vfm->PacketCount() / 4);
}

TEST(StationAsfMedia, ShiftMovesTimesAndObjectNumbers) {
  auto media = LoadOrFail("L-VFM_300k.asf");
  ASSERT_TRUE(media);
  const size_t index = 5;
  // The packet is copied because the loaded media is shared and const; Shift writes into the copy.
  std::string copy(reinterpret_cast<const char*>(media->PacketData(index)), media->PacketSize());
  auto* data = reinterpret_cast<uint8_t*>(copy.data());
  const CAsfPacket& before = media->Layout(index);
  // Times move by one loop, 12 800 ms; object numbers of stream 1 move by 64 and of stream 2 by
  // 200.
  before.Shift(data, 12800, {{1, 64}, {2, 200}});
  auto after = CAsfPacket::Parse(data, copy.size());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->SendTime(), before.SendTime() + 12800);
  ASSERT_EQ(after->Payloads().size(), before.Payloads().size());
  for (size_t i = 0; i < before.Payloads().size(); ++i) {
    const auto& a = after->Payloads()[i];
    const auto& b = before.Payloads()[i];
    EXPECT_EQ(a.presentationTime, b.presentationTime + 12800);
    const uint32_t delta = b.stream == 1 ? 64 : 200;
    // Object numbers are one byte, so they wrap: 100 + 200 = 300 becomes 44.
    EXPECT_EQ(a.objectNumber, (b.objectNumber + delta) & 0xFF);
    EXPECT_EQ(a.keyFrame, b.keyFrame);
  }
}

TEST(StationAsfMedia, RefusesWhatIsNotUsable) {
  auto good = LoadOrFail("L-FM_300k.asf");
  ASSERT_TRUE(good);
  std::string whole(good->LiveHeader());
  std::string wrapping = whole + std::string(4000, '\0');
  // A header size of 2^64 - 3 wraps any offset it is added to.
  WriteLe(reinterpret_cast<uint8_t*>(wrapping.data()) + 16, 0xFFFFFFFFFFFFFFFDULL, 8);
  // A header that no 16-bit chunk length can carry: the real file with an
  // unknown object of 70000 bytes put in front of its header's objects.
  std::ifstream in(MediaPath("L-FM_300k.asf"), std::ios::binary);
  std::string huge((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string padding(70000, '\0');
  WriteLe(reinterpret_cast<uint8_t*>(padding.data()) + 16, padding.size(), 8);
  // Offset 30 is just past the Header Object's own 30-byte header of identifier, size, object
  // count and two reserved bytes, so the zeroed object, sized 70000 at its offset 16, becomes the
  // first object inside the header.
  huge.insert(30, padding);
  auto* size = reinterpret_cast<uint8_t*>(huge.data()) + 16;
  // The header's size field grows by the same 70000 bytes, so the whole header exceeds 65 535.
  WriteLe(size, ReadLe(size, 8) + padding.size(), 8);
  struct TCase {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not ASF", std::string(4000, 'x')},
      {"header without packets", whole},
      {"header cut short", whole.substr(0, 100)},
      {"header size that wraps", wrapping},
      {"header too large for a chunk", huge},
  };
  for (const auto& c : cases) {
    std::string error;
    // Each case must fail and also say why.
    EXPECT_FALSE(CAsfMedia::FromBytes(c.bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  std::string error;
  EXPECT_FALSE(CAsfMedia::Load("/nonexistent/x.asf", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(StationLiveChannel, PacesInRealTimeAndLoopsOn) {
  auto media = LoadOrFail("L-FM_300k.asf");
  ASSERT_TRUE(media);
  CLiveChannel channel("/L-FM_300k", media, std::chrono::milliseconds(4000));
  const auto t0 = CLiveChannel::Clock::time_point() + std::chrono::hours(1);
  channel.Start(t0);
  // The first packet is due at once, the rest by their send times.
  EXPECT_EQ(channel.Advance(t0), 1u);
  EXPECT_EQ(channel.Advance(t0 + std::chrono::milliseconds(1)), 0u);
  // Two and a half passes later every packet of those passes is out.
  const size_t n = media->PacketCount();
  const auto later = t0 + std::chrono::milliseconds(2 * 12800 + 100);
  // 25 700 ms covers two full passes; together with the packet sent at t0 that makes 2n + 1
  // packets out.
  EXPECT_EQ(channel.Advance(later), 2 * n);
  EXPECT_EQ(channel.EndSequence(), 2 * n + 2);
  // The packet of the third pass carries times two loops on.
  const auto* chunk = channel.Find(2 * n + 1);
  ASSERT_TRUE(chunk);
  // Each chunk holds 12 bytes ahead of one full packet.
  ASSERT_EQ(chunk->bytes->size(), 12 + media->PacketSize());
  auto layout = CAsfPacket::Parse(reinterpret_cast<const uint8_t*>(chunk->bytes->data()) + 12, media->PacketSize());
  ASSERT_TRUE(layout);
  // This chunk's send time is the first packet's plus two loops, 25 600 ms.
  EXPECT_EQ(layout->SendTime(), media->Layout(0).SendTime() + 2 * 12800);
  // A newcomer starts about the burst's length back, and old chunks are gone.
  const uint64_t join = channel.JoinSequence();
  EXPECT_LT(join, channel.EndSequence());
  const auto* first = channel.Find(join);
  ASSERT_TRUE(first);
  // With a 4000 ms burst, the due times from the join point to the newest chunk span between 3000
  // and 4000 ms.
  EXPECT_LE(channel.Find(channel.EndSequence() - 1)->due - first->due, std::chrono::milliseconds(4000));
  EXPECT_GE(channel.Find(channel.EndSequence() - 1)->due - first->due, std::chrono::milliseconds(3000));
  // Chunk 1, from the start, has been dropped by then.
  EXPECT_EQ(channel.Find(1), nullptr);
}
