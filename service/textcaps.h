#pragma once
// How much of each text from the broadcaster's files the player keeps,
// by what it is for: what shows on a line, in a box, or goes on as an
// address. A file may be up to a mebibyte, but nothing on screen needs
// more than these, and memory and drawing then stay bounded whatever is
// sent. Lengths are in bytes of the broadcaster's code page.

#include <cstddef>
#include <string>
#include <string_view>

class CTextCaps {
 public:
  static constexpr size_t kTitle = 256;         // one line over the pictures
  static constexpr size_t kScroll = 1024;       // the news line: a minute of scrolling
  static constexpr size_t kContents = 8 << 10;  // the programme information window
  static constexpr size_t kAddress = 2048;      // links, picture and installer addresses
  static constexpr size_t kQuestion = 1024;     // the update check's question
  static constexpr size_t kVersion = 32;

  // `text` cut to at most `maxBytes`, never inside a two-byte character of
  // a double-byte code page (a lead byte of 0x81 or above takes the next
  // byte with it).
  static std::string Cut(std::string_view text, size_t maxBytes);
  // `text`, or nothing when it is longer than `maxBytes`: an address cut
  // short would be another address.
  static std::string Whole(std::string_view text, size_t maxBytes);
};
