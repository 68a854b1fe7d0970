#include "skinbitmap.h"

#include <QImageReader>
#include <QtEndian>
#include <cstdlib>
#include <limits>

#include "skinfile.h"

namespace {

// What a BMP's headers say about where its pixels are and how many bytes
// they take. The two headers in use: the old 12-byte one (16-bit sizes, no
// compression) and the 40-byte one with its later extensions.
constexpr int kFileHeader = 14;
constexpr int kCoreHeader = 12, kInfoHeader = 40;
enum { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

template <typename T>
T Field(const QByteArray& header, int at) {
  return qFromLittleEndian<T>(header.constData() + at);
}

// The bytes from the start of the file to the end of the last pixel row;
// -1 when the headers cannot say (Qt's reader then decides on its own).
qint64 DeclaredEnd(const QByteArray& header) {
  if (header.size() < kFileHeader + kCoreHeader || !header.startsWith("BM")) return -1;
  const qint64 pixelsAt = Field<quint32>(header, 10);
  const quint32 headerSize = Field<quint32>(header, 14);
  qint64 width = 0, height = 0, bits = 0, compression = kRgb, imageSize = 0;
  if (headerSize == kCoreHeader) {
    width = Field<quint16>(header, 18), height = Field<quint16>(header, 20), bits = Field<quint16>(header, 24);
  } else if (headerSize >= kInfoHeader && header.size() >= kFileHeader + kInfoHeader) {
    width = Field<qint32>(header, 18), height = std::abs(static_cast<qint64>(Field<qint32>(header, 22)));
    bits = Field<quint16>(header, 28), compression = Field<quint32>(header, 30);
    imageSize = Field<quint32>(header, 34);
  } else {
    return -1;
  }
  switch (compression) {
    case kRgb:
    case kBitFields:
    case kAlphaBitFields: return pixelsAt + (width * bits + 31) / 32 * 4 * height;
    // Run-length data has no size of its own but the one the header gives.
    case kRle8:
    case kRle4: return imageSize > 0 ? pixelsAt + imageSize : std::numeric_limits<qint64>::max();
    default: return -1;
  }
}

bool WithinLimit(const QSize& size, const QSize& largest) {
  return size.width() > 0 && size.height() > 0 && size.width() <= largest.width() && size.height() <= largest.height();
}

}  // namespace

QImage CSkinBitmap::Read(const QString& path) { return Decode(path, QSize(kMaxSide, kMaxSide)); }

QImage CSkinBitmap::ReadPreview(const QString& path, const QSize& shown) {
  return Decode(path, (shown * kPreviewScale).boundedTo(QSize(kMaxSide, kMaxSide)));
}

QImage CSkinBitmap::Decode(const QString& path, const QSize& largest) {
  CSkinFile file(path);
  if (!file.IsOpen()) return {};
  if (DeclaredEnd(file.Device()->peek(kFileHeader + kInfoHeader)) > file.Size()) return {};
  QImageReader reader(file.Device());
  if (!WithinLimit(reader.size(), largest)) return {};
  QImage image;
  return reader.read(&image) ? image : QImage();
}
