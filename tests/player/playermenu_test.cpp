/*
 * Tests the player's popup menu and tray icon. FillPlayerMenu is checked for the order, text and
 * enabled state of its items, which depend on the hidden flag passed in and on the global
 * g_bProgVideo. It is also checked for the menu colour taken from skin text. CNewMenu item images
 * are checked to have their key colour made see-through. The tray tests cover a desktop with no
 * notification area and repeated clicks while the icon's menu is open.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "commands.h"
#include "messageevent.h"
#include "messagerecorder.h"
#include "messages.h"
#include "newmenu.h"
#include "playermenu.h"
#include "programmedata.h"
#include "qtapp.h"
#include "trayicon.h"

namespace {

// A separator is recorded as id 0 with empty text and enabled, so the expected lists can place it
// by position.
struct TItem {
  int id;
  QString text;
  bool enabled;
  bool operator==(const TItem&) const = default;
};

std::vector<TItem> Items(const CNewMenu& menu) {
  std::vector<TItem> items;
  for (QAction* a : menu.actions())
    items.push_back(a->isSeparator() ? TItem{0, "", true} : TItem{CNewMenu::CommandOf(a), a->text(), a->isEnabled()});
  return items;
}

class PlayerMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
};

TEST_F(PlayerMenuTest, ItemsInOrderWithViewGreyedWithoutVideo) {
  // g_bProgVideo is global state read by FillPlayerMenu, so it must be set before filling.
  g_bProgVideo = 0;
  CNewMenu menu("Tobri");
  FillPlayerMenu(menu, false, "");
  std::vector<TItem> expected = {{cmd::kMenuHide, "Hide", true},
                                 {cmd::kMenuView, "Seeing Radio", false},
                                 {cmd::kMenuSchedule, "Today's Programs", true},
                                 {0, "", true},
                                 {cmd::kMenuPlay, "Play", true},
                                 {cmd::kMenuStop, "Stop", true},
                                 {0, "", true},
                                 {cmd::kMenuSettings, "Settings...", true},
                                 {cmd::kMenuSkin, "Change skin...", true},
                                 {cmd::kMenuVersion, "Version Info", true},
                                 {0, "", true},
                                 {cmd::kMenuClose, "Close", true}};
  EXPECT_EQ(Items(menu), expected);
}

TEST_F(PlayerMenuTest, HiddenPlayerOffersShowAndVideoEnablesView) {
  g_bProgVideo = 1;
  CNewMenu menu("Tobri");
  FillPlayerMenu(menu, true, "");
  std::vector<TItem> items = Items(menu);
  EXPECT_EQ(items[0], (TItem{cmd::kMenuHide, "Show", true}));
  EXPECT_EQ(items[1], (TItem{cmd::kMenuView, "Seeing Radio", true}));
  // Resets the global so that tests run after this one see no video.
  g_bProgVideo = 0;
}

TEST_F(PlayerMenuTest, SkinTintsTheMenu) {
  CNewMenu plain("Tobri");
  // A skin without a MENU_COL section leaves the default palette.
  FillPlayerMenu(plain, false, "[OTHER]1,2,3\r\n");
  CNewMenu tinted("Tobri");
  FillPlayerMenu(tinted, false, "[MENU_COL]200,220,300\r\n");
  // Blue 300 comes back as 44, which is 300 − 256, so the value wraps rather than being clamped.
  EXPECT_EQ(tinted.palette().color(QPalette::Window), QColor(200, 220, 44));
  EXPECT_NE(plain.palette().color(QPalette::Window), QColor(200, 220, 44));
}

TEST_F(PlayerMenuTest, ItemImagesHideTheKeyColour) {
  QImage image(16, 15, QImage::Format_RGB32);
  // The blue fill is this image's key colour; only the red pixel at (3, 4) should stay visible.
  image.fill(qRgb(0, 0, 255));
  image.setPixel(3, 4, qRgb(255, 0, 0));
  CNewMenu menu("Tobri");
  QAction* item = menu.AddItem(1, "a", true, image);
  QImage icon = item->icon().pixmap(16, 15).toImage();
  EXPECT_EQ(icon.pixelColor(3, 4), QColor(255, 0, 0));
  EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "the key colour is see-through";
}

TEST_F(PlayerMenuTest, EveryCommandHasItsImage) {
  CNewMenu menu("Tobri");
  FillPlayerMenu(menu, false, "");
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) {
      EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    }
}

using MainStandIn = CMessageRecorder<QWidget>;

TEST_F(PlayerMenuTest, TrayWithoutNotificationAreaIsNotEnabled) {
  MainStandIn main;
  CTrayIcon tray;
  // The test environment offers no notification area, so Create fails and an unknown id such as
  // 999 gets 0 back.
  EXPECT_FALSE(tray.Create(&main, UM_TRAY_NOTIFY, "Tobri", QIcon(), CTrayIcon::kIconId));
  EXPECT_EQ(tray.enabled, 0);
  EXPECT_EQ(tray.OnNotify(999, CTrayIcon::kLeftDoubleClick), 0);
}

// The desktop's tray may send any number of clicks while the icon's menu is
// up: none opens another menu inside it.
TEST_F(PlayerMenuTest, TrayClicksWhileItsMenuIsUpOpenNoSecondMenu) {
  MainStandIn main;
  CTrayIcon tray;
  int menus = -1;
  // The timer fires inside the first OnNotify, which does not return while its menu is open. It
  // sends 50 more right-clicks, counts the visible menus, then closes the popup so the outer call
  // can return 1. The initial −1 shows whether the timer ran at all.
  QTimer::singleShot(100, [&] {
    for (int i = 0; i < 50; ++i) tray.OnNotify(CTrayIcon::kIconId, CTrayIcon::kRightButtonUp);
    menus = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<QMenu*>(window) && window->isVisible()) ++menus;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  EXPECT_EQ(tray.OnNotify(CTrayIcon::kIconId, CTrayIcon::kRightButtonUp), 1);
  EXPECT_EQ(menus, 1);
}

}  // namespace
