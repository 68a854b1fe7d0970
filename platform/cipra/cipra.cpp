/*
 * Turns an ID into hex text and back with the XOR scheme the header describes. Decode inverts
 * Encode and refuses any text Encode could not have written.
 */
#include "cipra.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The sum is cut to one byte, so the mask repeats every 256 positions.
unsigned char Mask(size_t i) { return static_cast<unsigned char>(0xA7 + 29 * i); }

// Only digits and upper-case letters count, as Encode writes them. Any other character gives -1,
// so Decode refuses lower-case text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int CCipra::Encode(const char* id, char* buffer) {
  size_t out = 0;
  for (size_t i = 0; id && id[i]; ++i) {
    unsigned char byte = static_cast<unsigned char>(id[i]) ^ Mask(i);
    buffer[out++] = kHex[byte >> 4];
    buffer[out++] = kHex[byte & 15];
  }
  buffer[out] = '\0';
  return static_cast<int>(out);
}

bool CCipra::Decode(const std::string& text, std::string* id) {
  if (text.size() % 2) return false;
  std::string plain;
  for (size_t i = 0; i < text.size() / 2; ++i) {
    int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    unsigned char byte = static_cast<unsigned char>(high << 4 | low) ^ Mask(i);
    // A zero would end the ID the encoder was given: it never made one.
    if (byte == 0) return false;
    plain += static_cast<char>(byte);
  }
  *id = plain;
  return true;
}
