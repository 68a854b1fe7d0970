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
// registry does. The document keeps the file's lines: a rewrite changes only
// the lines of the values that were set and adds new ones, so comments and
// hand-written lines it does not understand stay as they were, in their
// place.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TRegValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

class CRegDocument {
 public:
  static constexpr uint32_t kRegSz = 1;
  static constexpr uint32_t kRegBinary = 3;
  static constexpr uint32_t kRegDword = 4;

  // Reads every entry it understands and keeps every other line as it is.
  // False when `text` is no settings text at all: it holds bytes a text
  // never has (a binary file), or it ends inside a line that cannot be read
  // (a file cut short).
  bool Parse(std::string_view text);
  // Forgets the lines that were not understood, for a text Parse refused:
  // they are the damage, not the user's edits.
  void DropUnknownLines();
  std::string Serialize() const;

  bool HasKey(const std::string& key) const;
  void CreateKey(const std::string& key);
  const TRegValue* Find(const std::string& key, const std::string& name) const;
  void Set(const std::string& key, const std::string& name, TRegValue value);

 private:
  // kOther: blank, comment or the header line. kNoSection: a line that
  // opens like a section header and is not one; the values after it belong
  // to no key.
  enum class EKind { kOther, kUnknown, kNoSection, kSection, kValue };
  struct TLine {
    TLine(EKind k, std::string t, std::string section = {}, std::string valueName = {})
        : kind(k), text(std::move(t)), key(std::move(section)), name(std::move(valueName)) {}
    EKind kind;
    std::string text;  // as read, over several lines for a continued hex list
    std::string key;   // the section's key, for a section or value line
    std::string name;  // for a value line
    TRegValue value;
  };

  // One line as read; `section` is the key that value lines belong to at
  // this point, none before the first section or after a line that looked
  // like a section header and was not one.
  static TLine ReadLine(std::string raw, std::string_view logical, bool complete, std::optional<std::string>* section);
  static bool Understood(const TLine& line);
  // Index of the last line of `kind` for `key` (and `name`), or -1.
  long Last(EKind kind, const std::string& key, const std::string& name = {}) const;
  // Where a new value goes in the section whose header is line `section`:
  // after its last value or not understood line, before comments that
  // lead into whatever follows.
  size_t EndOfSection(size_t section) const;

  std::vector<TLine> lines_;
};
