// The station's editable data folder: programmes, members, the service's
// text files and pages (UTF-8, LF, with {variables}), pictures. Files are
// read at each request, so edits show without a restart.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace station {

class CStationData {
 public:
  struct TProgramme {
    std::string hour;  // as written; 24 to 28 for the hours after midnight
    std::string minute;
    std::string code;
  };
  struct TMember {
    std::string id;
    std::string password;
    std::string name;  // UTF-8
  };

  explicit CStationData(std::string dir);

  // Checks that the folder holds what the station serves from it.
  bool Check(std::string& error) const;
  // A {name} in text files is replaced by `value` when served.
  void SetVariable(const std::string& name, const std::string& value);

  // Codes the site serves information files for: letters, digits, "_", "-".
  static bool IsServableCode(const std::string& code);
  std::vector<TProgramme> Programmes() const;
  std::optional<TMember> FindMember(const std::string& id) const;

  // A text file with its variables filled in (UTF-8).
  std::optional<std::string> Text(const std::string& relativePath) const;
  // The same as the player receives it: CP949 with CR LF line ends.
  std::optional<std::string> ServedText(const std::string& relativePath) const;
  std::optional<std::string> Binary(const std::string& relativePath) const;
  // Converts a UTF-8 text of the code's own to the served form.
  static std::string Served(const std::string& utf8);

  // The value after a "[TAG]" line, up to the next line starting with "["
  // (the bracket-tag form of the service's files), without its line end.
  static std::string TagValue(const std::string& text, const std::string& tag);

  const std::string& Dir() const { return dir_; }

 private:
  std::optional<std::string> Raw(const std::string& relativePath) const;
  std::vector<std::vector<std::string>> Rows(const std::string& relativePath, size_t fields) const;

  std::string dir_;
  std::map<std::string, std::string> variables_;
};

}  // namespace station
