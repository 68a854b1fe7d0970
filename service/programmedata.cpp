/*
 * Holds the one copy of each programme global, set by the guide and read by the windows.
 */
#include "programmedata.h"

std::string g_strProgCode;
QString g_strProgTitle;
std::string g_strProgLink1, g_strProgLink2;
std::string g_strProgImage1Url, g_strProgImage2Url;
int g_bProgVideo = 0;
int g_bProgLive = 0;
QString g_strProgScroll;
std::string g_strProgScrollLink;
QString g_strProgContents;
std::string g_strEventLink, g_strEventImageUrl;
std::string g_strCharLink;
int g_anCharTime[3] = {0, 0, 0};

int g_bScheduleOn = 0;
// Every entry starts as 0xFF 0xFF, so HasScheduleEntry is false until the settings store a time.
uint8_t g_abSchedule[kScheduleBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
