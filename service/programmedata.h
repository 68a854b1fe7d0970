#pragma once
// What is on air, as the programme guide last read it; the windows show it.
// Texts people read are decoded from the broadcaster's code page; addresses
// and codes stay as the service sent them.

#include <QString>
#include <cstdint>
#include <string>

#include "schedulecheck.h"

extern std::string g_strProgCode;
extern QString g_strProgTitle;
extern std::string g_strProgLink1, g_strProgLink2;
extern std::string g_strProgImage1Url, g_strProgImage2Url;
extern int g_bProgVideo;
extern int g_bProgLive;
extern QString g_strProgScroll;
extern std::string g_strProgScrollLink;
extern QString g_strProgContents;
extern std::string g_strEventLink, g_strEventImageUrl;
extern std::string g_strCharLink;
extern int g_anCharTime[3];  // character enabled, on time ms, off time ms

// The schedule option and its record, shared by the guide and the settings.
extern int g_bScheduleOn;
extern uint8_t g_abSchedule[kScheduleBytes];
