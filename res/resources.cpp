/*
 * Reads the resources the generator drew, compiled in under :/tobri/<kind>/<id><suffix>, such as
 * :/tobri/bitmap/183.bmp; a missing resource gives a null image, an empty string or an empty byte
 * array.
 */
#include "resources.h"

#include <QFile>

namespace {
QString Path(const char* kind, int id, const QString& suffix) {
  return QString(":/tobri/%1/%2%3").arg(kind).arg(id).arg(suffix);
}
}  // namespace

QImage CResources::Bitmap(int id) { return QImage(Path("bitmap", id, ".bmp")); }

std::string CResources::FallbackLayout() {
  QFile file(":/tobri/layout/skininfo.ini");
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Line ends are made LF first so that ones already CR LF are not doubled: "a\r\nb\n" becomes
  // "a\r\nb\r\n".
  return file.readAll().replace("\r\n", "\n").replace("\n", "\r\n").toStdString();
}

QIcon CResources::Icon(int id) {
  QIcon icon;
  // The four sizes the generator saves for each icon id.
  for (int size : {16, 32, 48, 64}) icon.addFile(Path("icon", id, QString("_%1.png").arg(size)));
  return icon;
}

QString CResources::WavePath(int id) { return Path("wave", id, ".wav"); }

QByteArray CResources::Wave(int id) {
  QFile file(WavePath(id));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const std::vector<int>& CResources::ToolBarCommands() {
  // Hide, Seeing Radio, Today's Programs, Play, Stop, Settings, Change skin,
  // Version Info, Close: the pop-up menus' items in order, separators left out.
  static const std::vector<int> commands = {32772, 32777, 32791, 32773, 32774, 32775, 32778, 32779, 32776};
  return commands;
}

QImage CResources::ToolBarImage(int commandId) {
  const auto& commands = ToolBarCommands();
  for (size_t slot = 0; slot < commands.size(); ++slot) {
    if (commands[slot] != commandId) continue;
    QImage strip(Path("bitmap", IDR_TOOLBAR, ".png"));
    // The strip is cut at the command's slot on the 16 x 15 grid: slot 3 starts at x 48.
    return strip.copy(static_cast<int>(slot) * kToolBarImageWidth, 0, kToolBarImageWidth, kToolBarImageHeight);
  }
  return {};
}
