#include "programmeinfo.h"

#include <cctype>
#include <cstdio>

#include "skinlayout.h"
#include "tagtext.h"

void CProgrammeInfo::Parse(std::string_view t) {
  title = CTagText::Value(t, "[TITLE]");
  link1 = CTagText::Value(t, "[LINK_1]");
  link2 = CTagText::Value(t, "[LINK_2]");
  image1Url = CTagText::Value(t, "[IMG_1]");
  image2Url = CTagText::Value(t, "[IMG_2]");
  video = std::toupper(static_cast<unsigned char>(CTagText::CharAfter(t, "[VFM]"))) == 'Y';
  live = std::toupper(static_cast<unsigned char>(CTagText::CharAfter(t, "[AIR]"))) == 'L';
  // The scroll text may hold lines that start with "[".
  scroll = CTagText::ValueUntil(t, "[SCROLL]", "[SCROLL_LINK]");
  scrollLink = CTagText::Value(t, "[SCROLL_LINK]");
  contents = CTagText::ValueUntil(t, "[CONTENTS]", "[END]");
}

void CEventInfo::Parse(std::string_view t) {
  link = CTagText::Value(t, "[LINK]");
  imageUrl = CTagText::Value(t, "[IMG]");
  charLink = CTagText::Value(t, "[TOBRI]");
  int times[3];
  timesRead = CSkinLayout::GetKeyValues(t, "[TOBRI_TIME]", times, 3);
  if (timesRead) charTime = {times[0], times[1], times[2]};
}

void CScrollFile::Parse(std::string_view body) {
  StringToInt64(CTagText::Value(body, "[SCR_ST]"), &start);
  StringToInt64(CTagText::Value(body, "[SCR_ET]"), &end);
  text = CTagText::Value(body, "[SCR_TXT]");
  link = CTagText::Value(body, "[SCR_URL]");
}

int64_t CScrollFile::Stamp(int yearsSince1900, int month, int day, int hour, int minute) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4d%.2d%.2d%.2d%.2d", yearsSince1900 + 1900, month + 1, day, hour, minute);
  int64_t value = 0;
  StringToInt64(buf, &value);
  return value;
}

void CSetupInfo::Parse(std::string_view t) {
  version = CTagText::Value(t, "[VER]");
  installerUrl = CTagText::Value(t, "[URL]");
  question = CTagText::ValueUntil(t, "[MSG]", "[END]");
}
