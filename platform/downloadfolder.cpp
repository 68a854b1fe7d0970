#include "downloadfolder.h"

#include <QDir>
#include <QFileInfo>

QString GetDownloadFolder() {
  QString folder = QDir::tempPath() + "/mavel_dx";
  if (!QFileInfo::exists(folder)) QDir().mkdir(folder);
  return folder;
}
