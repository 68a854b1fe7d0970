#pragma once
// The command menu of the main window and of the tray icon: the same items,
// except that the tray's first item reads "Show" while the player is hidden.

#include <string>

class CNewMenu;

// Fills `menu` (title, items, images, the skin's [MENU_COL] tint from
// `skinInfo`); `hidden` makes the first item "Show".
void FillPlayerMenu(CNewMenu& menu, bool hidden, const std::string& skinInfo);
