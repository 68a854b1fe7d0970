#pragma once
// The files that describe what is on air: a programme's information file,
// the event file and the scroll file, all bracket-tag texts in the
// broadcaster's code page with CR LF line ends.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TProgrammeInfo {
  std::string title, link1, link2, image1Url, image2Url, scroll, scrollLink, contents;
  int video = 0;  // [VFM] "Y": the programme has a picture channel
  int live = 0;   // [AIR] "L"

  void Parse(std::string_view text);
};

struct TEventInfo {
  std::string link, imageUrl, charLink;
  // Character enabled, on time (ms), off time (ms); only valid when timesRead.
  std::array<int, 3> charTime{};
  bool timesRead = false;

  void Parse(std::string_view text);
};

struct TScrollFile {
  int64_t start = 0, end = 0;  // YYYYMMDDhhmm, both inclusive
  std::string text, link;

  void Parse(std::string_view body);
  bool Shows(int64_t now) const { return start <= now && now <= end; }
  // YYYYMMDDhhmm of a date (year since 1900, month 0..11).
  static int64_t Stamp(int yearsSince1900, int month, int day, int hour, int minute);
};

// The version information file of the update check.
struct TSetupInfo {
  std::string version, installerUrl, question;
  void Parse(std::string_view text);
};
