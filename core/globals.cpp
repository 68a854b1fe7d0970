/*
 * Definitions of the process-wide objects; reordering g_log and g_prefex changes which is
 * constructed first.
 */
#include "globals.h"

std::string g_strSkinName;
std::string g_strSkinInfo;
QString g_strMessage;
CActivityLog g_log;
CPrefex g_prefex;

int g_bLoggedIn = 0;
std::string g_strUserId;
std::string g_strPassword;
QString g_strUserName;

TPoint g_ptStartPos;
int g_bScheduledStart = 0;
int g_nWindowState = kMainShown;
