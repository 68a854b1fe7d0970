/*
 * Parses the bracket-tag files into structures. Each field takes its tag's value through CTagText
 * and is bounded through CTextCaps: texts people read with Cut, addresses with Whole.
 */
#include "programmeinfo.h"

#include <cctype>
#include <cstdio>

#include "numberreader.h"
#include "tagtext.h"
#include "textcaps.h"

void TProgrammeInfo::Parse(std::string_view t) {
  title = CTextCaps::Cut(CTagText::Value(t, "[TITLE]"), CTextCaps::kTitle);
  link1 = CTextCaps::Whole(CTagText::Value(t, "[LINK_1]"), CTextCaps::kAddress);
  link2 = CTextCaps::Whole(CTagText::Value(t, "[LINK_2]"), CTextCaps::kAddress);
  image1Url = CTextCaps::Whole(CTagText::Value(t, "[IMG_1]"), CTextCaps::kAddress);
  image2Url = CTextCaps::Whole(CTagText::Value(t, "[IMG_2]"), CTextCaps::kAddress);
  // Only the first character after the tag counts, in either case, so "y" also marks video. The
  // cast to unsigned char keeps toupper defined for bytes above 0x7F.
  video = std::toupper(static_cast<unsigned char>(CTagText::CharAfter(t, "[VFM]"))) == 'Y';
  live = std::toupper(static_cast<unsigned char>(CTagText::CharAfter(t, "[AIR]"))) == 'L';
  // The scroll text may hold lines that start with "[".
  scroll = CTextCaps::Cut(CTagText::ValueUntil(t, "[SCROLL]", "[SCROLL_LINK]"), CTextCaps::kScroll);
  scrollLink = CTextCaps::Whole(CTagText::Value(t, "[SCROLL_LINK]"), CTextCaps::kAddress);
  // The contents run up to "[END]", so they may span several lines and hold their own bracketed
  // words.
  contents = CTextCaps::Cut(CTagText::ValueUntil(t, "[CONTENTS]", "[END]"), CTextCaps::kContents);
}

void TEventInfo::Parse(std::string_view t) {
  link = CTextCaps::Whole(CTagText::Value(t, "[LINK]"), CTextCaps::kAddress);
  imageUrl = CTextCaps::Whole(CTagText::Value(t, "[IMG]"), CTextCaps::kAddress);
  charLink = CTextCaps::Whole(CTagText::Value(t, "[TOBRI]"), CTextCaps::kAddress);
  int times[3];
  timesRead = ReadKeyValues(t, "[TOBRI_TIME]", times, 3);
  // charTime changes only when ReadKeyValues reports that the times were read; otherwise it keeps
  // its zeros.
  if (timesRead) charTime = {times[0], times[1], times[2]};
}

void TScrollFile::Parse(std::string_view body) {
  StringToInt64(CTagText::Value(body, "[SCR_ST]"), &start);
  StringToInt64(CTagText::Value(body, "[SCR_ET]"), &end);
  text = CTextCaps::Cut(CTagText::Value(body, "[SCR_TXT]"), CTextCaps::kScroll);
  link = CTextCaps::Whole(CTagText::Value(body, "[SCR_URL]"), CTextCaps::kAddress);
}

int64_t TScrollFile::Stamp(int yearsSince1900, int month, int day, int hour, int minute) {
  char buf[32];
  // Zero padding gives a fixed twelve-digit layout, for example hour 5 as "05", so larger stamps
  // are always later times and Shows can compare them as numbers.
  std::snprintf(buf, sizeof buf, "%.4d%.2d%.2d%.2d%.2d", yearsSince1900 + 1900, month + 1, day, hour, minute);
  int64_t value = 0;
  StringToInt64(buf, &value);
  return value;
}

void TSetupInfo::Parse(std::string_view t) {
  version = CTextCaps::Cut(CTagText::Value(t, "[VER]"), CTextCaps::kVersion);
  installerUrl = CTextCaps::Whole(CTagText::Value(t, "[URL]"), CTextCaps::kAddress);
  // The question runs up to "[END]" and may therefore span several lines.
  question = CTextCaps::Cut(CTagText::ValueUntil(t, "[MSG]", "[END]"), CTextCaps::kQuestion);
}
