/*
 * Decides whether a skin can be applied as a whole: the folder name must be usable, its layout
 * file must read, and then each catalogue window's background is checked in catalogue order. A
 * background that is absent is skipped unless it is one of kRequired. Any background that is
 * present or required must read and pass HasFace. The layout text is handed out only after every
 * window has passed.
 */
#include "skincheck.h"

#include <sys/stat.h>

#include <QFile>

#include "skinbitmap.h"
#include "skincatalogue.h"
#include "skinfile.h"
#include "skinfolders.h"
#include "skinlayout.h"

namespace {

// The windows that end (or cannot open) without their own background.
const char* const kRequired[] = {"/main_bg.bmp", "/mini_bg.bmp"};

bool Required(const std::string& background) {
  for (const char* file : kRequired)
    if (background == file) return true;
  return false;
}

bool Present(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link counts as present; it is then read, and fails,
  // rather than being skipped.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool CSkinCheck::Usable(const std::string& skin, std::string* layout) {
  if (!CSkinFolders::Exists(skin)) return false;
  const std::string folder = CSkinFile::kSkinsRoot + skin;
  std::string text;
  if (!CSkinLayout::Read(skin, &text)) return false;
  for (const TSkinWindow& window : CSkinCatalogue::Windows()) {
    const std::string path = folder + window.background;
    if (!Required(window.background) && !Present(path)) continue;
    if (!HasFace(CSkinBitmap::Read(QFile::decodeName(QByteArray::fromStdString(path))))) return false;
  }
  // Written only on success, so a skin that fails leaves the caller's layout untouched.
  if (layout) *layout = std::move(text);
  return true;
}

bool CSkinCheck::HasFace(const QImage& background) {
  if (background.width() < kMinSide || background.height() < kMinSide) return false;
  // The conversion gives every pixel an opaque 0xFFRRGGBB value, which compares directly with
  // qRgb's opaque key.
  const QImage pixels = background.convertToFormat(QImage::Format_RGB32);
  const QRgb key = qRgb(0, 0, 255);
  qint64 face = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) face += line[x] != key;
  }
  // The products are 64-bit so large images cannot overflow. For example, a 16 x 16 background
  // needs at least 64 of its 256 pixels off the key, since 64 * 100 = 6400 >= 256 * 25.
  return face * 100 >= static_cast<qint64>(pixels.width()) * pixels.height() * kMinOpaquePercent;
}
