#pragma once
// The command menu of the main window and of the tray icon: the same items,
// except that the tray's first item reads "Show" while the player is hidden.

#include <string>

class CNewMenu;
class QContextMenuEvent;
class QWidget;

// Fills `menu` (title, items, images, the skin's [MENU_COL] tint from
// `skinInfo`); `hidden` makes the first item "Show".
void FillPlayerMenu(CNewMenu& menu, bool hidden, const std::string& skinInfo);

// The menu a player window opens on `event` (the main or the mini window):
// 180 pixels above the click, as the player always did, and from the
// keyboard 10 pixels into the window first. The chosen command, 0 for none.
int TrackPlayerMenu(QWidget* window, const QContextMenuEvent& event);
