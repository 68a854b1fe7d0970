#include "playermenu.h"

#include <QImage>

#include "commands.h"
#include "newmenu.h"
#include "programmedata.h"
#include "skinlayout.h"
#include "stringtable.h"

namespace {
// The tool-bar strip of the menu images, in item order.
const char kMenuImages[] = ":/res/toolbar_128.bmp";
}

void FillPlayerMenu(CNewMenu& menu, bool hidden, const std::string& skinInfo) {
  menu.SetImages(QImage(kMenuImages));
  int rgb[3];
  if (CSkinLayout::GetKeyValues(skinInfo, "[MENU_COL]", rgb, 3))
    menu.SetTint(CSkinLayout::ToQColor(CSkinLayout::MakeColor(rgb[0], rgb[1], rgb[2])));
  menu.AddItem(cmd::kMenuHide, LoadResString(hidden ? 110 : 103));
  menu.AddItem(cmd::kMenuView, LoadResString(109), g_bProgVideo != 0);
  menu.AddItem(cmd::kMenuSchedule, LoadResString(134));
  menu.AddSeparator();
  menu.AddItem(cmd::kMenuPlay, LoadResString(104));
  menu.AddItem(cmd::kMenuStop, LoadResString(105));
  menu.AddSeparator();
  menu.AddItem(cmd::kMenuSettings, LoadResString(111));
  menu.AddItem(cmd::kMenuSkin, LoadResString(113));
  menu.AddItem(cmd::kMenuVersion, LoadResString(115));
  menu.AddSeparator();
  menu.AddItem(cmd::kMenuClose, LoadResString(112));
}
