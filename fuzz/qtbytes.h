#pragma once
// Fuzz input bytes as Qt's byte array, for the readers built on Qt.

#include <QByteArray>
#include <string_view>

inline QByteArray Bytes(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
