#include "asfmedia.h"

#include "bytes.h"
#include "mmschunk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace station {

namespace {

using Guid = std::array<uint8_t, 16>;

// GUIDs are written with their first three fields in little-endian order.
Guid MakeGuid(uint32_t a, uint16_t b, uint16_t c, uint64_t d) {
  Guid g{};
  WriteLe(g.data(), a, 4);
  WriteLe(g.data() + 4, b, 2);
  WriteLe(g.data() + 6, c, 2);
  for (int i = 0; i < 8; ++i) g[8 + i] = static_cast<uint8_t>(d >> (56 - 8 * i));
  return g;
}

const Guid kHeaderObject = MakeGuid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6CULL);
const Guid kDataObject = MakeGuid(0x75B22636, 0x668E, 0x11CF, 0xA6D900AA0062CE6CULL);
const Guid kFileProperties = MakeGuid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365ULL);
const Guid kStreamProperties = MakeGuid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365ULL);
const Guid kVideoMedia = MakeGuid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD00805F5C442BULL);

bool IsGuid(const std::string& bytes, size_t at, const Guid& g) {
  return at <= bytes.size() && bytes.size() - at >= 16 && std::memcmp(bytes.data() + at, g.data(), 16) == 0;
}

// Offsets inside the File Properties Object, counted from its GUID.
constexpr size_t kFpFileSize = 40;
constexpr size_t kFpDataPackets = 56;
constexpr size_t kFpPlayDuration = 64;
constexpr size_t kFpSendDuration = 72;
constexpr size_t kFpFlags = 88;
constexpr size_t kFpMinPacket = 92;
constexpr size_t kFpMaxPacket = 96;
// Offsets inside the Data Object.
constexpr size_t kDataSize = 16;
constexpr size_t kDataTotalPackets = 40;
constexpr size_t kDataPrefix = 50;
// Stream Properties: stream type GUID, and the flags word whose low seven
// bits are the stream number.
constexpr size_t kSpStreamType = 24;
constexpr size_t kSpFlags = 72;

uint32_t MostCommonStep(std::vector<uint32_t> times) {
  std::map<uint32_t, int> counts;
  for (size_t i = 1; i < times.size(); ++i)
    if (times[i] > times[i - 1]) ++counts[times[i] - times[i - 1]];
  uint32_t best = 0;
  int bestCount = 0;
  for (auto [step, count] : counts)
    if (count > bestCount) {
      best = step;
      bestCount = count;
    }
  return best;
}

}  // namespace

std::shared_ptr<const CAsfMedia> CAsfMedia::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return nullptr;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto media = FromBytes(std::move(bytes), error);
  if (!media) error = path + ": " + error;
  return media;
}

std::shared_ptr<const CAsfMedia> CAsfMedia::FromBytes(std::string bytes, std::string& error) {
  auto media = std::make_shared<CAsfMedia>();
  media->bytes_ = std::move(bytes);
  if (!media->ParseHeader(error)) return nullptr;
  return media;
}

const uint8_t* CAsfMedia::PacketData(size_t i) const {
  return reinterpret_cast<const uint8_t*>(bytes_.data()) + packetsAt_ + i * packetSize_;
}

bool CAsfMedia::ParseHeader(std::string& error) {
  if (!IsGuid(bytes_, 0, kHeaderObject) || bytes_.size() < 30) {
    error = "not an ASF file";
    return false;
  }
  const auto* base = reinterpret_cast<const uint8_t*>(bytes_.data());
  const uint64_t headerSize = ReadLe(base + 16, 8);
  // Sizes come from the file: compared so that no sum of them can wrap.
  if (headerSize < 30 || bytes_.size() < kDataPrefix || headerSize > bytes_.size() - kDataPrefix ||
      !IsGuid(bytes_, headerSize, kDataObject)) {
    error = "no Data Object after the header";
    return false;
  }
  size_t fileProperties = 0;
  for (size_t at = 30; at + 24 <= headerSize;) {
    const uint64_t size = ReadLe(base + at + 16, 8);
    if (size < 24 || size > headerSize - at) break;
    if (IsGuid(bytes_, at, kFileProperties) && size >= 104) fileProperties = at;
    if (IsGuid(bytes_, at, kStreamProperties) && size >= kSpFlags + 2 &&
        IsGuid(bytes_, at + kSpStreamType, kVideoMedia))
      videoStream_ = static_cast<uint8_t>(ReadLe(base + at + kSpFlags, 2) & 0x7F);
    at += size;
  }
  if (fileProperties == 0) {
    error = "no File Properties Object";
    return false;
  }
  packetSize_ = ReadLe(base + fileProperties + kFpMinPacket, 4);
  if (packetSize_ == 0 || packetSize_ != ReadLe(base + fileProperties + kFpMaxPacket, 4)) {
    error = "packets are not of one fixed size";
    return false;
  }
  // The header and every packet each travel in one MMS chunk.
  if (headerSize + kDataPrefix > CMmsChunk::kMaxPayload || packetSize_ > CMmsChunk::kMaxPayload) {
    error = "header or packets too large for MMS chunks";
    return false;
  }
  declaredPackets_ = ReadLe(base + headerSize + kDataTotalPackets, 8);

  // A broadcast has no known length: no file size, no durations, an
  // unknown packet count (0xFFFFFFFF) and the broadcast flag. libVLC ends
  // the stream after a fraction of a second when the count is 0, and
  // waits seconds before playing when the Data Object size is 0, so that
  // size stays at 50 (just its own fixed part).
  liveHeader_ = bytes_.substr(0, headerSize + kDataPrefix);
  auto* live = reinterpret_cast<uint8_t*>(liveHeader_.data());
  WriteLe(live + fileProperties + kFpFileSize, 0, 8);
  WriteLe(live + fileProperties + kFpDataPackets, 0xFFFFFFFFULL, 8);
  WriteLe(live + fileProperties + kFpPlayDuration, 0, 8);
  WriteLe(live + fileProperties + kFpSendDuration, 0, 8);
  live[fileProperties + kFpFlags] |= 0x01;
  WriteLe(live + headerSize + kDataSize, kDataPrefix, 8);
  WriteLe(live + headerSize + kDataTotalPackets, 0, 8);

  if (!ParsePackets(headerSize + kDataPrefix, error)) return false;
  MeasureLoop();
  if (loopMs_ == 0) {
    error = "media too short to loop";
    return false;
  }
  return true;
}

bool CAsfMedia::ParsePackets(size_t dataAt, std::string& error) {
  packetsAt_ = dataAt;
  size_t count = (bytes_.size() - dataAt) / packetSize_;
  if (declaredPackets_ != 0 && declaredPackets_ < count) count = declaredPackets_;
  const auto* base = reinterpret_cast<const uint8_t*>(bytes_.data());
  for (size_t i = 0; i < count; ++i) {
    auto layout = CAsfPacket::Parse(base + dataAt + i * packetSize_, packetSize_);
    if (!layout) {
      // Anything after the packets (an index) ends the data.
      if (i == 0) {
        error = "unreadable data packet";
        return false;
      }
      break;
    }
    bool sync = false;
    for (const auto& p : layout->Payloads())
      // Sound objects carry no key-frame mark (every one decodes on
      // its own); video needs the start of a key frame.
      if (p.startsObject && (videoStream_ == 0 || (p.stream == videoStream_ && p.keyFrame))) sync = true;
    layouts_.push_back(std::move(*layout));
    sync_.push_back(sync);
  }
  if (layouts_.size() < 2) {
    error = "too few data packets";
    return false;
  }
  return true;
}

void CAsfMedia::MeasureLoop() {
  // One pass lasts from a stream's first frame to one frame beyond its last
  // (the most common spacing of its frames); the longest stream rules.
  std::map<uint8_t, std::vector<uint32_t>> times;
  std::map<uint8_t, std::pair<uint32_t, uint32_t>> objects;  // first, last
  for (const auto& layout : layouts_)
    for (const auto& p : layout.Payloads()) {
      if (!p.startsObject) continue;
      times[p.stream].push_back(p.presentationTime);
      auto [it, fresh] = objects.try_emplace(p.stream, p.objectNumber, p.objectNumber);
      if (!fresh) it->second.second = p.objectNumber;
    }
  loopMs_ = 0;
  for (auto& [stream, list] : times) {
    if (list.size() < 2) continue;
    std::sort(list.begin(), list.end());
    const uint32_t span = list.back() - list.front() + MostCommonStep(list);
    loopMs_ = std::max(loopMs_, span);
  }
  // Media object numbers count up by one per object and wrap at their
  // field width; the next pass continues one beyond the last.
  for (auto [stream, range] : objects) objectsPerLoop_[stream] = range.second - range.first + 1;
  const uint32_t sendSpan = layouts_.back().SendTime() - layouts_.front().SendTime();
  if (loopMs_ <= sendSpan) loopMs_ = 0;
}

}  // namespace station
