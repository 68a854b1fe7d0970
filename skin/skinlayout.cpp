/*
 * Reads layout files through CSkinFile with the size cap, and converts colours between the
 * 0x00BBGGRR value and QColor.
 */
#include "skinlayout.h"

#include <QFile>

#include "skinfile.h"

bool CSkinLayout::ReadFile(const std::string& path, std::string* text) {
  return CSkinFile::ReadAll(QFile::decodeName(QByteArray::fromStdString(path)), kMaxFileSize, text);
}

bool CSkinLayout::Read(const std::string& skinName, std::string* text) {
  return ReadFile(CSkinFile::kSkinsRoot + skinName + "/skininfo.ini", text);
}

bool CSkinLayout::GetKeyValues(std::string_view text, std::string_view key, int* values, int count) {
  return ReadKeyValues(text, key, values, count);
}

COLORREF CSkinLayout::MakeColor(int red, int green, int blue) {
  // Each channel is masked to its low byte, so out-of-range values wrap; for example, MakeColor(0,
  // 0, 255) is 0xFF0000, and a red of 256 becomes 0.
  return static_cast<COLORREF>(red & 0xFF) + static_cast<COLORREF>(green & 0xFF) * 256 +
         static_cast<COLORREF>(blue & 0xFF) * 65536;
}

QColor CSkinLayout::ToQColor(COLORREF color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
