// tobri-skingen SOURCE OUT: draws the skin described by SOURCE/look.ini and
// SOURCE/skininfo.ini into the skin folder OUT.
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "look.h"
#include "skinpainter.h"

int main(int argc, char** argv) {
  // The GUI application object is built before any painting, since Qt's fonts and images need it
  // to exist.
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: tobri-skingen SOURCE OUT\n");
    // Exit codes: 2 for wrong usage, 1 for unreadable input or a failed write, 0 on success.
    return 2;
  }
  QString source = QString::fromLocal8Bit(argv[1]), out = QString::fromLocal8Bit(argv[2]);
  CLook look;
  if (!look.Load(source + "/look.ini")) {
    std::fprintf(stderr, "%s\n", qPrintable(look.Error()));
    return 1;
  }
  QFile layout(source + "/skininfo.ini");
  if (!layout.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(layout.fileName()));
    return 1;
  }
  // The layout file is read whole and decoded as UTF-8 text.
  CSkinPainter painter(look, QString::fromUtf8(layout.readAll()));
  return painter.Write(out) ? 0 : 1;
}
