/*
 * Builds the player's command menu and opens it at a window. FillPlayerMenu lays the items out in
 * three groups split by separators, and TrackPlayerMenu fills a fresh menu for the main or mini
 * window and returns the chosen command.
 */
#include "playermenu.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QWidget>

#include "commands.h"
#include "globals.h"
#include "newmenu.h"
#include "programmedata.h"
#include "resources.h"
#include "skinlayout.h"
#include "stringtable.h"

namespace {
constexpr int kMenuLift = 180;
constexpr int kKeyboardMenuOffset = 10;

// The command id also picks the toolbar image, so each item's picture follows its command, while
// textId picks only the string.
void Add(CNewMenu& menu, int id, int textId, bool enabled = true) {
  menu.AddItem(id, LoadResString(textId), enabled, CResources::ToolBarImage(id));
}
}  // namespace

void FillPlayerMenu(CNewMenu& menu, bool hidden, const std::string& skinInfo) {
  int rgb[3];
  // The menu is tinted only when the skin gives all three values; otherwise it keeps its default
  // colours.
  if (CSkinLayout::GetKeyValues(skinInfo, "[MENU_COL]", rgb, 3))
    menu.SetTint(CSkinLayout::ToQColor(CSkinLayout::MakeColor(rgb[0], rgb[1], rgb[2])));
  Add(menu, cmd::kMenuHide, hidden ? 110 : 103);
  // View stays greyed out unless the current programme has video.
  Add(menu, cmd::kMenuView, 109, g_bProgVideo != 0);
  Add(menu, cmd::kMenuSchedule, 134);
  menu.addSeparator();
  Add(menu, cmd::kMenuPlay, 104);
  Add(menu, cmd::kMenuStop, 105);
  menu.addSeparator();
  Add(menu, cmd::kMenuSettings, 111);
  Add(menu, cmd::kMenuSkin, 113);
  Add(menu, cmd::kMenuVersion, 115);
  menu.addSeparator();
  Add(menu, cmd::kMenuClose, 112);
}

int TrackPlayerMenu(QWidget* window, const QContextMenuEvent& event) {
  QPoint at = event.reason() == QContextMenuEvent::Mouse
                  ? event.globalPos()
                  : window->mapToGlobal(QPoint(kKeyboardMenuOffset, kKeyboardMenuOffset));
  CNewMenu menu("Tobri", window);
  FillPlayerMenu(menu, false, g_strSkinInfo);
  return menu.Track(at - QPoint(0, kMenuLift));
}
