#pragma once
// Cipra: the member's identity in the form the broadcaster's event page
// expects beside the plain one when the character is clicked. It is an
// encoding, not a cipher: it keeps the ID from reading as itself in a form
// post and lets the page tell a mangled value from a real one, nothing more.
//
// The encoding, all of it: byte i of the ID (counting from 0) is XORed with
// (0xA7 + 29 * i) mod 256 and written as two upper-case hexadecimal digits.
// "demo" becomes "C3A18C91". The result is twice as long as the ID, within
// the 4 bytes per ID byte that callers set aside.

#include <string>

#if defined(CIPRA_BUILDING)
#define CIPRA_API __attribute__((visibility("default")))
#else
#define CIPRA_API
#endif

class CIPRA_API CCipra {
 public:
  // Writes the encoded form of the zero-terminated `id` into `buffer`,
  // zero-terminated: never more than 4 * strlen(id) bytes before the zero.
  // Returns the number of bytes before the zero.
  static int Encode(const char* id, char* buffer);
  // The ID back from an encoded text; false when `text` is not one.
  static bool Decode(const std::string& text, std::string* id);
  // Room to set aside for Encode's result, its zero included.
  static size_t BufferSize(size_t idLength) { return 4 * idLength + 1; }
};
