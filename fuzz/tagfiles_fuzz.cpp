// The bracket-tag files (programme information, event, scroll, setup):
// every value is a piece of the text that sits two characters after its
// key and ends where a line starting with "[" does, unless it was cut at
// its cap (then it is at most the cap, and at most one byte short of it).
#include <cstdint>

#include "fuzzcheck.h"
#include "programmeinfo.h"
#include "tagtext.h"
#include "textcaps.h"

namespace {

void CheckValue(std::string_view text, std::string_view key, const std::string& value, std::string_view end,
                size_t cap = SIZE_MAX) {
  if (value.empty()) return;
  size_t at = text.find(key);
  FUZZ_CHECK(at != std::string_view::npos);
  size_t start = at + key.size() + 2;
  FUZZ_CHECK(value.size() <= cap);
  FUZZ_CHECK(text.substr(start, value.size()) == value);
  if (value.size() + 1 < cap) FUZZ_CHECK(text.substr(start + value.size(), end.size()) == end);
  FUZZ_CHECK(value.find(end) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = AsText(data, size);

  TProgrammeInfo info;
  info.Parse(text);
  CheckValue(text, "[TITLE]", info.title, "\r\n[", CTextCaps::kTitle);
  CheckValue(text, "[LINK_1]", info.link1, "\r\n[");
  CheckValue(text, "[LINK_2]", info.link2, "\r\n[");
  CheckValue(text, "[IMG_1]", info.image1Url, "\r\n[");
  CheckValue(text, "[IMG_2]", info.image2Url, "\r\n[");
  CheckValue(text, "[SCROLL_LINK]", info.scrollLink, "\r\n[");
  CheckValue(text, "[SCROLL]", info.scroll, "\r\n[SCROLL_LINK]", CTextCaps::kScroll);
  CheckValue(text, "[CONTENTS]", info.contents, "\r\n[END]", CTextCaps::kContents);

  TEventInfo event;
  event.Parse(text);
  CheckValue(text, "[TOBRI]", event.charLink, "\r\n[");

  TScrollFile scroll;
  scroll.Parse(text);
  CheckValue(text, "[SCR_TXT]", scroll.text, "\r\n[", CTextCaps::kScroll);
  scroll.Shows(TScrollFile::Stamp(126, 11, 8, 14, 59));

  TSetupInfo setup;
  setup.Parse(text);
  CheckValue(text, "[VER]", setup.version, "\r\n[", CTextCaps::kVersion);
  CheckValue(text, "[MSG]", setup.question, "\r\n[END]", CTextCaps::kQuestion);

  // Any key, even a lone bracket, reads by the same rule.
  CheckValue(text, "[", CTagText::Value(text, "["), "\r\n[");

  char c = CTagText::CharAfter(text, "[VFM]");
  size_t vfm = text.find("[VFM]");
  if (c != 0) FUZZ_CHECK(text[vfm + 7] == c);
  return 0;
}
