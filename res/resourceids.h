#pragma once
// Ids of the program's own resources, as the windows name them.

constexpr int IDR_TOOLBAR = 128;      // menu images, 16 x 15 each, in command order
constexpr int IDI_TOBRI = 124;        // the window icon
constexpr int IDI_TOBRI_SMALL = 196;  // the tray icon
constexpr int IDB_ABOUT_BG = 166;     // about window without a skin: 260 x 196
constexpr int IDB_ABOUT_OK_DN = 171;
constexpr int IDB_ABOUT_OK_UP = 172;
constexpr int IDB_SKIN_DEFAULT = 178;  // chooser picture of a skin without choice.bmp
constexpr int IDB_LOG_SAVE_OFF = 182;
constexpr int IDB_LOG_BG = 183;  // log-in window without a skin: 260 x 196
constexpr int IDB_LOG_CANCEL_DN = 184;
constexpr int IDB_LOG_CANCEL_UP = 185;
constexpr int IDB_LOG_FIND_DN = 186;
constexpr int IDB_LOG_FIND_UP = 187;
constexpr int IDB_LOG_MEMBER_DN = 188;
constexpr int IDB_LOG_MEMBER_UP = 189;
constexpr int IDB_LOG_OK_DN = 190;
constexpr int IDB_LOG_OK_UP = 191;
constexpr int IDB_LOG_SAVE_ON = 192;
constexpr int IDR_WAVE_CLICK = 198;  // the character's click sound
// The skin chooser when the skin in force has none: the way back to a skin.
constexpr int IDB_SKIN_BG = 200;  // 300 x 260
constexpr int IDB_SKIN_OK_UP = 201;
constexpr int IDB_SKIN_OK_DN = 202;
constexpr int IDB_SKIN_CANCEL_UP = 203;
constexpr int IDB_SKIN_CANCEL_DN = 204;
