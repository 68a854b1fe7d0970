// skin-preview [BIN_DIR [OUT_DIR]]: lays out every window of every skin in
// BIN_DIR/Skins (default: this program's folder) with its controls, as the
// player places them from the layout keys, and saves OUT_DIR/<skin>/<window>.png
// plus OUT_DIR/<skin>.png with all windows on one sheet.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cstdio>

#include "globals.h"
#include "previewwindow.h"
#include "skincatalogue.h"

namespace {

// Pixel sizes for the sheet: the gap around and between shots, and the fixed width of the sheet.
constexpr int kSheetGap = 16, kSheetWidth = 1100;

// Packs shots left to right in rows and starts a new row when the next shot and its trailing gap
// would pass the sheet width; each row is as tall as its tallest shot. Example: for shots 500 and
// 600 wide, the first goes at x 16 and x becomes 532; since 532 + 600 + 16 > 1100, the second
// starts a new row at x 16.
QImage Sheet(const std::vector<QImage>& shots) {
  int x = kSheetGap, y = kSheetGap, rowHeight = 0, height = kSheetGap;
  std::vector<QPoint> places;
  for (const QImage& shot : shots) {
    if (x + shot.width() + kSheetGap > kSheetWidth) x = kSheetGap, y += rowHeight + kSheetGap, rowHeight = 0;
    places.push_back({x, y});
    x += shot.width() + kSheetGap;
    rowHeight = std::max(rowHeight, shot.height());
    height = y + rowHeight + kSheetGap;
  }
  QImage sheet(kSheetWidth, height, QImage::Format_RGB32);
  sheet.fill(QColor(92, 98, 110));
  QPainter painter(&sheet);
  for (size_t i = 0; i < shots.size(); ++i) painter.drawImage(places[i], shots[i]);
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString bin = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();
  QString out = QDir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::currentPath()).absolutePath();
  // The working folder becomes BIN_DIR because skins are found by relative paths such as ./Skins;
  // OUT was already made absolute, so it still points to the same place.
  if (!QDir::setCurrent(bin)) {
    std::fprintf(stderr, "no folder %s\n", qPrintable(bin));
    return 1;
  }
  QStringList skins = QDir("./Skins").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& skin : skins) {
    // The skin name and its layout text go into globals, which the preview windows read when they
    // look up layout keys.
    g_strSkinName = skin.toStdString();
    if (!CSkinLayout::Read(g_strSkinName, &g_strSkinInfo)) {
      std::fprintf(stderr, "%s: no skininfo.ini\n", qPrintable(skin));
      return 1;
    }
    QDir().mkpath(out + "/" + skin);
    std::vector<QImage> shots;
    for (const TSkinWindow& window : CSkinCatalogue::Windows()) {
      CPreviewWindow preview(window);
      preview.show();
      // Lets the shown window handle its pending layout and paint events before it is grabbed.
      QApplication::processEvents();
      shots.push_back(preview.Snapshot());
      shots.back().save(QString("%1/%2/%3.png").arg(out, skin, window.name));
    }
    Sheet(shots).save(QString("%1/%2.png").arg(out, skin));
    std::printf("%s/%s.png\n", qPrintable(out), qPrintable(skin));
  }
  return 0;
}
