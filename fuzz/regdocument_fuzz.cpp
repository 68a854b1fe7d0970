// The settings file: whatever it holds is written back byte for byte, and a
// value set in it (as the store does, in a document that may be damaged)
// reads back the same after a write and a fresh read.
//
// Input: the file's text, then after a 0x00 byte a value name, and after
// another 0x00 byte a type byte and the value's data.
#include <cctype>
#include <string>

#include "fuzzcheck.h"
#include "regdocument.h"

namespace {

constexpr const char* kKeys[] = {"Control Panel\\Daltrex", "Software\\Morvane Tobri", "control panel\\DALTREX"};
constexpr uint32_t kTypes[] = {CRegDocument::kRegSz, CRegDocument::kRegBinary, CRegDocument::kRegDword, 2, 7, 0x200};

// Value names are the program's own: printable ASCII.
std::string Printable(std::string_view bytes) {
  std::string name;
  for (char c : bytes)
    if (c >= 0x20 && c < 0x7f) name.push_back(static_cast<char>(std::tolower(c)));
  // "value03" is the second value the target sets.
  return name.empty() || name == "value03" ? "value00" : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest = AsText(data, size);
  std::string_view text = TakeUntil(&rest, '\0');
  std::string name = Printable(TakeUntil(&rest, '\0'));
  uint8_t selector = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]);
  if (!rest.empty()) rest.remove_prefix(1);

  CRegDocument doc;
  bool whole = doc.Parse(text);
  std::string written = doc.Serialize();
  if (text.empty())
    FUZZ_CHECK(written.empty());
  else
    FUZZ_CHECK(written == text || written == std::string(text) + "\n");
  CRegDocument again;
  FUZZ_CHECK(again.Parse(written) == whole || !whole);
  FUZZ_CHECK(again.Serialize() == written);

  if (!whole) doc.DropUnknownLines();
  const std::string key = kKeys[selector % 3];
  TRegValue value;
  value.type = kTypes[(selector / 3) % 6];
  value.data.assign(rest.begin(), rest.end());
  doc.Set(key, name, value);
  doc.Set(kKeys[0], "Value03", TRegValue{CRegDocument::kRegDword, {0x14, 0, 0, 0}});

  CRegDocument reread;
  reread.Parse(doc.Serialize());
  const TRegValue* found = reread.Find(key, name);
  FUZZ_CHECK(found != nullptr);
  FUZZ_CHECK(found->type == value.type);
  FUZZ_CHECK(found->data == value.data);
  const TRegValue* dword = reread.Find(kKeys[0], "Value03");
  FUZZ_CHECK(dword != nullptr && dword->type == CRegDocument::kRegDword && dword->data.size() == 4);
  return 0;
}
