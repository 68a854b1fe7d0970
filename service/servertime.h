#pragma once
// The broadcaster's clock, taken from an HTTP "Date:" header (RFC 1123, GMT)
// and moved nine hours ahead to the broadcaster's own time, whatever the
// computer's time zone.

#include <string_view>

struct TServerTime {
  int second = 0;
  int minute = 0;
  int hour = 0;
  int day = 1;       // 1..31
  int month = 0;     // 0..11
  int year = 70;     // years since 1900
  int weekday = 0;   // 0 = Sunday
  int yearDay = 0;   // always 0
  int daylight = 0;  // 1 once a time was read

  // Reads the 35 characters from "Date:" in `headers`, e.g.
  // "Date: Tue, 08 Dec 2026 05:59:07 GMT", by their fixed positions and
  // shifts them nine hours. False when the headers have no "Date:".
  bool FromHeaders(std::string_view headers);
  void AddNineHours();
  void ToArray(int out[9]) const;

  static int DaysInMonth(int month, int yearsSince1900);
};
