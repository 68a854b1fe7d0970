#pragma once
// Reading a skin's layout text (skininfo.ini). The text is kept raw and each
// window looks its keys up afresh whenever it lays itself out. An entry is a
// bracketed key followed by its comma-separated values; the last value ends
// at a carriage return, so lines must end in CR LF (or CR).
// Numbers read by place (numberreader.h).

#include <QColor>
#include <cstdint>
#include <string>
#include <string_view>

#include "numberreader.h"

using COLORREF = uint32_t;  // 0x00BBGGRR

class CSkinLayout {
 public:
  // Reads "./Skins/<skin>/skininfo.ini" into `text`; false, leaving it
  // untouched, when the file cannot be read. The layout every window reads
  // is g_strSkinInfo, and whoever changes the skin reads into it.
  static bool Read(const std::string& skinName, std::string* text);
  // Reads a layout file whole; false when it is no regular file, cannot be
  // read or is larger than any layout file could be.
  static bool ReadFile(const std::string& path, std::string* text);

  // Finds the first occurrence of `key` (brackets included, case-sensitive)
  // and reads `count` values after it into `values`. False when the key or
  // a separator is missing; values read before that stay written.
  static bool GetKeyValues(std::string_view text, std::string_view key, int* values, int count);

  static COLORREF MakeColor(int red, int green, int blue);
  // The one place a Windows colour value becomes a Qt colour.
  static QColor ToQColor(COLORREF color);

  static constexpr long kMaxFileSize = 4 << 20;
};
