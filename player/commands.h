#pragma once
// The main window's command ids: its controls' ids, which the mini window
// sends too, and the ids of the pop-up menus.

namespace cmd {
// Controls.
constexpr int kSend = 1001;
constexpr int kHide = 1002;
constexpr int kMini = 1003;
constexpr int kInfo = 1004;
constexpr int kPlay = 1005;
constexpr int kStop = 1006;
constexpr int kMute = 1007;
constexpr int kView = 1008;
constexpr int kVolume = 1009;
constexpr int kClose = 1013;
constexpr int kLink1 = 1033;
constexpr int kLink2 = 1034;
constexpr int kEvent = 1035;
// Menus.
constexpr int kMenuHide = 32772;
constexpr int kMenuPlay = 32773;
constexpr int kMenuStop = 32774;
constexpr int kMenuSettings = 32775;
constexpr int kMenuClose = 32776;
constexpr int kMenuView = 32777;
constexpr int kMenuSkin = 32778;
constexpr int kMenuVersion = 32779;
constexpr int kMenuSchedule = 32791;
constexpr int kSystemAbout = 16;
// The desktop's close (the system menu's SC_CLOSE): the end without the
// schedule question, whichever window the desktop closed.
constexpr int kSystemClose = 0xF060;
}  // namespace cmd
