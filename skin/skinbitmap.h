#pragma once
// Reading a skin's bitmaps. A bitmap file states its own size in its header
// and Qt's reader takes it at its word: a header of a few bytes that claims
// 5500 x 5500 pixels costs over a hundred megabytes and a long fill, and a
// file cut short comes back as a whole image whose missing rows are whatever
// the memory held. So the declared size is checked before any pixel is
// decoded, and a BMP must hold every pixel row it declares. The file itself
// is opened only when it is a plain file (CSkinFile).

#include <QImage>
#include <QSize>
#include <QString>

class CSkinBitmap {
 public:
  // No screen a skin is drawn for is larger than this either way.
  static constexpr int kMaxSide = 4096;
  // A preview may be this many times its shown size either way; only the
  // shown part is ever seen of it.
  static constexpr int kPreviewScale = 4;

  // The bitmap in full; null when the file is no regular file or no
  // picture, declares no pixels or more than kMaxSide either way, or holds
  // fewer pixels than it declares.
  static QImage Read(const QString& path);
  // A picture shown at `shown` (the chooser's previews): null as for Read,
  // and also when it declares more than kPreviewScale times `shown`.
  static QImage ReadPreview(const QString& path, const QSize& shown);

 private:
  static QImage Decode(const QString& path, const QSize& largest);
};
