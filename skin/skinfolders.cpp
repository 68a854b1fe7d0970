/*
 * Finds and vets skin folders under the skins root. List and Exists both run each candidate
 * through IsFolder and UsableName, and send a folder that is refused to ReportLeftOut.
 * ReportLeftOut keeps one set of names for the whole run, so each name is logged once.
 */
#include "skinfolders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QList>
#include <QString>
#include <set>

#include "globals.h"
#include "skinfile.h"

namespace {

// The bytes of a name a log line can carry: anything but printable ASCII
// (and the quote and per cent sign) as %XX.
std::string Printable(const std::string& name) {
  std::string shown;
  for (unsigned char c : name) {
    char hex[4];
    bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '%';
    // Formatting an unsigned char with %02X always gives two digits, so hex holds the per cent
    // sign, two digits and the terminator; for example, byte 0xE9 is shown as "%E9".
    snprintf(hex, sizeof hex, "%%%02X", c);
    shown += plain ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return shown;
}

}  // namespace

std::vector<std::string> CSkinFolders::List() {
  std::vector<std::string> names;
  DIR* dir = opendir(CSkinFile::kSkinsRoot);
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    // stat follows links, so a link to a folder is listed as a skin folder.
    if (name == "." || name == ".." || !IsFolder(name)) continue;
    if (UsableName(name))
      names.push_back(name);
    else
      ReportLeftOut(name);
  }
  closedir(dir);
  return names;
}

bool CSkinFolders::Exists(const std::string& name) {
  if (name.empty() || !IsFolder(name)) return false;
  if (UsableName(name)) return true;
  ReportLeftOut(name);
  return false;
}

bool CSkinFolders::UsableName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  const QString shown = QString::fromStdString(name);
  // Invalid UTF-8 is replaced while it is decoded, so the round trip gives different bytes and the
  // name is refused.
  if (shown.toStdString() != name) return false;
  for (char32_t c : shown.toUcs4())
    if (!QChar::isPrint(c)) return false;
  return g_prefex.CanStoreSkin(name);
}

bool CSkinFolders::IsFolder(const std::string& name) {
  struct stat st {};
  return stat((CSkinFile::kSkinsRoot + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CSkinFolders::ReportLeftOut(const std::string& name) {
  static std::set<std::string> reported;
  // insert reports false for a name already in the set, so a folder met again, by List or by
  // Exists, is not logged again.
  if (!reported.insert(name).second) return;
  g_log.Write("Skin folder \"" + Printable(name) + "\" left out: its name cannot be shown or stored.");
}
