#pragma once
// The skins installed: the folders under CSkinFile::kSkinsRoot, each named
// by its skin.
// A name is bytes all the way: listed, shown in the chooser, put into the
// paths of the skin's files and kept in the settings. A folder whose name
// cannot make that whole way (not UTF-8, so not shown or found as it is; a
// control character; or a name the settings cannot keep) is no skin
// anywhere: the chooser leaves it out and the start-up never picks it, with
// one line in the log the first time it is passed over.

#include <string>
#include <vector>

class CSkinFolders {
 public:
  // The skin folders with usable names, in the file system's own order.
  static std::vector<std::string> List();
  // Whether `name` is usable and a folder of that name is under ./Skins;
  // a folder there whose name is not usable is reported as passed over.
  static bool Exists(const std::string& name);
  static bool UsableName(const std::string& name);

 private:
  static bool IsFolder(const std::string& name);
  static void ReportLeftOut(const std::string& name);
};
