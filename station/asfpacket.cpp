/*
 * Parses the header fields and payload headers of one ASF data packet, and records the byte
 * offsets of its send time and of each payload's presentation time and media object number,
 * without copying any payload bytes. A small reader walks the bytes with bounds checks. Parse
 * returns nothing when a field would run past the packet or when a form is not handled. Shift
 * later rewrites those recorded offsets in packet bytes laid out like the ones that were parsed.
 */
#include "asfpacket.h"

#include "bytes.h"

namespace station {

namespace {

// The two-bit "length type" codes of ASF: field absent, BYTE, WORD or DWORD.
int WidthOf(int lengthType) {
  static const int widths[4] = {0, 1, 2, 4};
  // The index is masked to two bits, so any shifted flags byte maps to a width of 0, 1, 2 or 4.
  return widths[lengthType & 3];
}

class CReader {
 public:
  CReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Skip does no check; a position past the end makes the next Has or Read fail.
  bool Has(size_t n) const { return pos_ + n <= size_; }
  size_t Pos() const { return pos_; }
  void Skip(size_t n) { pos_ += n; }
  bool Read(int width, uint32_t& value) {
    if (!Has(static_cast<size_t>(width))) return false;
    value = static_cast<uint32_t>(ReadLe(data_ + pos_, width));
    pos_ += static_cast<size_t>(width);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<CAsfPacket> CAsfPacket::Parse(const uint8_t* data, size_t size) {
  // Packets under eight bytes are refused before data[0] is read directly below.
  if (size < 8) return std::nullopt;
  CReader r(data, size);
  uint32_t value = 0;
  // Error correction data comes first when bit 7 is set; its length sits
  // in the low nibble and only the "length type 0" form exists.
  if (data[0] & 0x80) {
    if ((data[0] >> 5) & 3) return std::nullopt;
    r.Skip(1 + (data[0] & 0x0F));
  }
  uint32_t lengthFlags = 0, propertyFlags = 0;
  if (!r.Read(1, lengthFlags) || !r.Read(1, propertyFlags)) return std::nullopt;
  uint32_t packetLength = 0, sequence = 0, padding = 0;
  // The width codes sit in bits 5–6 for packet length, 1–2 for sequence and 3–4 for padding; a
  // width of zero leaves that value at 0.
  if (!r.Read(WidthOf(lengthFlags >> 5), packetLength) || !r.Read(WidthOf(lengthFlags >> 1), sequence) ||
      !r.Read(WidthOf(lengthFlags >> 3), padding))
    return std::nullopt;
  size_t end = size;
  // A stated packet length can only shrink the parsed area, and the padding is then cut from its
  // end. For example, a size of 1000 with length 0 and padding 40 gives an end of 960.
  if (packetLength != 0 && packetLength < end) end = packetLength;
  if (padding > end) return std::nullopt;
  end -= padding;

  CAsfPacket packet;
  packet.sendTimeAt_ = r.Pos();
  // The send time is four bytes at sendTimeAt_, and the two-byte field after it is passed over.
  if (!r.Read(4, packet.sendTime_) || !r.Read(2, value)) return std::nullopt;

  const bool multiple = lengthFlags & 1;
  int payloadCount = 1;
  int payloadLengthWidth = 0;
  if (multiple) {
    uint32_t payloadFlags = 0;
    if (!r.Read(1, payloadFlags)) return std::nullopt;
    // The low six bits count the payloads, and the top two bits give the width of each payload's
    // length field; a width of zero is refused because the lengths could not be read.
    payloadCount = static_cast<int>(payloadFlags & 0x3F);
    payloadLengthWidth = WidthOf(static_cast<int>(payloadFlags >> 6));
    if (payloadLengthWidth == 0) return std::nullopt;
  }
  const int replicatedWidth = WidthOf(static_cast<int>(propertyFlags));
  const int offsetWidth = WidthOf(static_cast<int>(propertyFlags >> 2));
  const int objectWidth = WidthOf(static_cast<int>(propertyFlags >> 4));
  if (WidthOf(static_cast<int>(propertyFlags >> 6)) != 1)
    return std::nullopt;  // the stream number field is always one byte

  for (int i = 0; i < payloadCount; ++i) {
    TPayload p;
    uint32_t streamByte = 0, offset = 0, replicated = 0;
    if (!r.Read(1, streamByte)) return std::nullopt;
    p.stream = static_cast<uint8_t>(streamByte & 0x7F);
    p.keyFrame = streamByte & 0x80;
    p.objectNumberAt = r.Pos();
    p.objectNumberWidth = objectWidth;
    if (!r.Read(objectWidth, p.objectNumber)) return std::nullopt;
    const size_t offsetAt = r.Pos();
    if (!r.Read(offsetWidth, offset) || !r.Read(replicatedWidth, replicated)) return std::nullopt;
    if (replicated == 1) {
      // Compressed payload: the offset field carries the presentation
      // time and the data holds whole (small) media objects.
      if (offsetWidth == 4) p.presentationTimeAt = offsetAt;
      p.presentationTime = offset;
      p.startsObject = true;
      r.Skip(1);
    } else {
      if (!r.Has(replicated)) return std::nullopt;
      // When there are at least eight replicated bytes, the presentation time is taken from bytes
      // 4 to 7 of them.
      if (replicated >= 8) {
        p.presentationTimeAt = r.Pos() + 4;
        p.presentationTime = static_cast<uint32_t>(ReadLe(data + r.Pos() + 4, 4));
      }
      p.startsObject = offset == 0;
      r.Skip(replicated);
    }
    uint32_t length = 0;
    if (multiple) {
      if (!r.Read(payloadLengthWidth, length)) return std::nullopt;
    } else {
      if (r.Pos() > end) return std::nullopt;
      // A single payload runs from here up to the end worked out above, which excludes the
      // padding.
      length = static_cast<uint32_t>(end - r.Pos());
    }
    // Each payload must end inside both the buffer and the padded end.
    if (!r.Has(length) || r.Pos() + length > end) return std::nullopt;
    r.Skip(length);
    packet.payloads_.push_back(p);
  }
  return packet;
}

void CAsfPacket::Shift(uint8_t* data, uint32_t deltaMs, const std::map<uint8_t, uint32_t>& objectDelta) const {
  // The send time is written as sendTime_ + deltaMs in 32 bits.
  WriteLe(data + sendTimeAt_, sendTime_ + deltaMs, 4);
  for (const TPayload& p : payloads_) {
    if (p.presentationTimeAt != 0) WriteLe(data + p.presentationTimeAt, p.presentationTime + deltaMs, 4);
    auto it = objectDelta.find(p.stream);
    // Streams missing from objectDelta, and payloads without an object number field, keep their
    // numbers; the others are written back at their own field width.
    if (p.objectNumberWidth > 0 && it != objectDelta.end())
      WriteLe(data + p.objectNumberAt, p.objectNumber + it->second, p.objectNumberWidth);
  }
}

}  // namespace station
