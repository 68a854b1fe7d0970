#pragma once
// The process-wide objects of the player. They are constructed before
// anything else runs, in the order of globals.cpp: the log first, so that
// every start leaves a log file; the settings store next, so its key and
// defaults exist before the first read.

#include <QString>
#include <string>

#include "activitylog.h"
#include "prefex.h"

struct TPoint {
  int x = -1;
  int y = -1;
};

extern std::string g_strSkinName;  // folder name of the current skin under ./Skins
extern std::string g_strSkinInfo;  // the whole text of its skininfo.ini, raw bytes
extern QString g_strMessage;       // the message being composed / last message box
extern CActivityLog g_log;
extern CPrefex g_prefex;

// The member's log-in state.
extern int g_bLoggedIn;
extern std::string g_strUserId;
extern std::string g_strPassword;
extern QString g_strUserName;

extern TPoint g_ptStartPos;    // where the main window appears; x = -1: use the stored place
extern int g_bScheduledStart;  // nonzero for a "/a" start with the schedule option on
// Which window the person sees the player in, and whether it is hidden in
// the tray; stored as these numbers.
enum EWindowState { kMainShown = 0, kMainHidden = 1, kMiniShown = 2, kMiniHidden = 3 };
extern int g_nWindowState;
inline bool IsHiddenState(int state) { return state == kMainHidden || state == kMiniHidden; }
inline bool IsMiniState(int state) { return state == kMiniShown || state == kMiniHidden; }
inline bool IsKnownState(int state) { return state >= kMainShown && state <= kMiniHidden; }
