#pragma once
// The in-memory form of the settings file: keys holding typed values, read
// from and written as registry-export text, e.g.
//
//   [HKEY_CURRENT_USER\Control Panel\Daltrex]
//   "Value00"=hex:d5,00
//   "Value03"=dword:00000014
//   "Path"="/opt/tobri"
//
// Key paths and value names compare without regard to ASCII case, as the
// registry does.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct RegValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

class CRegDocument {
 public:
  static constexpr uint32_t kRegSz = 1;
  static constexpr uint32_t kRegBinary = 3;
  static constexpr uint32_t kRegDword = 4;

  // Keeps every entry it understands; returns false when any line was not
  // understood (those lines are dropped, so the next Serialize is clean).
  bool Parse(std::string_view text);
  std::string Serialize() const;

  bool HasKey(const std::string& key) const;
  void CreateKey(const std::string& key);
  const RegValue* Find(const std::string& key, const std::string& name) const;
  void Set(const std::string& key, const std::string& name, RegValue value);

 private:
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Values = std::map<std::string, RegValue, NoCase>;
  std::map<std::string, Values, NoCase> keys_;
};
