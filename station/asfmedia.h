// An ASF file held in memory as a live channel needs it: the header made
// ready for broadcast, and the fixed-size data packets with their layouts.
#pragma once

#include "asfpacket.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace station {

class CAsfMedia {
 public:
  // Reads an ASF file with fixed-size packets (as ffmpeg's muxer writes
  // them). Returns nothing and fills `error` when the file cannot be used.
  static std::shared_ptr<const CAsfMedia> Load(const std::string& path, std::string& error);
  // The same from bytes already in memory.
  static std::shared_ptr<const CAsfMedia> FromBytes(std::string bytes, std::string& error);

  // Header Object plus the first 50 bytes of the Data Object, patched so
  // that players treat the stream as an endless broadcast.
  const std::string& LiveHeader() const { return liveHeader_; }

  size_t PacketCount() const { return layouts_.size(); }
  size_t PacketSize() const { return packetSize_; }
  const uint8_t* PacketData(size_t i) const;
  const CAsfPacket& Layout(size_t i) const { return layouts_[i]; }

  // Length of one pass through the media, so that the next pass can
  // follow the last frame without a gap or an overlap.
  uint32_t LoopDurationMs() const { return loopMs_; }
  // How far each stream's media object numbers advance in one pass.
  const std::map<uint8_t, uint32_t>& ObjectsPerLoop() const { return objectsPerLoop_; }
  // True when a decoder can start at this packet: it opens a key frame of
  // the video stream (or any object, for sound-only media).
  bool IsSyncPoint(size_t i) const { return sync_[i]; }
  bool HasVideo() const { return videoStream_ != 0; }

 private:
  bool ParseHeader(std::string& error);
  bool ParsePackets(size_t dataAt, std::string& error);
  void MeasureLoop();

  std::string bytes_;
  std::string liveHeader_;
  size_t packetsAt_ = 0;
  size_t packetSize_ = 0;
  uint64_t declaredPackets_ = 0;
  uint8_t videoStream_ = 0;
  std::vector<CAsfPacket> layouts_;
  std::vector<bool> sync_;
  uint32_t loopMs_ = 0;
  std::map<uint8_t, uint32_t> objectsPerLoop_;
};

}  // namespace station
