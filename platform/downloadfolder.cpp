#include "downloadfolder.h"

#include <limits.h>

#include <algorithm>

#include "privatefolder.h"

QString GetDownloadFolder() {
  std::string root = CPrivateFolder::CacheRoot();
  if (root.empty()) return {};
  std::string folder = root + "/mavel_dx";
  // Files downloaded here are read back and an installer is run from
  // here: a folder anyone else can change is not used.
  return CPrivateFolder::Usable(folder, true) ? QString::fromStdString(folder) : QString();
}

bool IsPlainFileName(const std::string& name, size_t maxBytes) {
  if (name.empty() || name.size() > maxBytes || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
  });
}

QString DownloadPath(const std::string& name) {
  if (!IsPlainFileName(name, NAME_MAX)) return {};
  QString folder = GetDownloadFolder();
  return folder.isEmpty() ? QString() : folder + "/" + QString::fromStdString(name);
}
