#pragma once
// The numbers of the private messages the windows exchange. They are fixed:
// other processes (a second start) and the tests send them by number.

constexpr int UM_TRAY_NOTIFY = 1034;
constexpr int UM_SHOW_AGAIN = 1035;
constexpr int UM_APPLY_SKIN = 1044;
constexpr int UM_COMMAND = 1054;
constexpr int UM_MINI_APPLY_SKIN = 1055;
constexpr int UM_RETURN_FROM_MINI = 1056;
constexpr int UM_SCROLL_TEXT = 1057;
constexpr int UM_ACTIVATE = 1064;
constexpr int UM_PROGRAM_INFO = 1074;
constexpr int UM_PROGRAM_IMAGES = 1075;
constexpr int UM_NO_PROGRAM = 1076;
constexpr int UM_HIDE_LINKS = 1077;
constexpr int UM_RELOAD_GUIDE = 1078;
constexpr int UM_SET_SCROLL = 1079;
constexpr int UM_SCHEDULED_START = 1081;
constexpr int UM_INFO_CLOSED = 1084;
// lParam: the player's new volume, 0 to 100 (from a remote control).
constexpr int UM_SET_VOLUME = 1090;
constexpr int WM_SKINBUTTON = 1584;
constexpr int WM_SKINSLIDER_MOVING = 10449;
constexpr int WM_SKINSLIDER_MOVED = 10450;
