/*
 * Shows the player's notification-area icon and turns its clicks into window messages. Create
 * posts double clicks and context clicks to the main window as callbackMessage carrying a mouse
 * code. OnNotify turns an id and a mouse code into activating the player, or into running the
 * command menu and posting the choice as UM_COMMAND.
 */
#include "trayicon.h"

#include <QCursor>
#include <QSystemTrayIcon>
#include <QWidget>

#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "newmenu.h"
#include "playermenu.h"

CTrayIcon g_trayIcon;

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() { Remove(); }

bool CTrayIcon::Create(QWidget* owner, int callbackMessage, const QString& tip, const QIcon& icon, int id) {
  enabled = 0;
  if (!owner || !QSystemTrayIcon::isSystemTrayAvailable()) return false;
  main_ = owner_ = owner;
  callbackMessage_ = callbackMessage;
  id_ = id;
  icon_ = new QSystemTrayIcon(icon);
  icon_->setToolTip(tip);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // Other activations, such as a single click, are dropped.
    int mouse = reason == QSystemTrayIcon::DoubleClick ? kLeftDoubleClick
                : reason == QSystemTrayIcon::Context   ? kRightButtonUp
                                                       : 0;
    if (mouse) PostMessage(main_, callbackMessage_, id_, mouse);
  });
  icon_->show();
  enabled = 1;
  return true;
}

void CTrayIcon::Remove() {
  delete icon_;
  icon_ = nullptr;
  enabled = 0;
}

void CTrayIcon::SetOwner(QWidget* owner) {
  // Takes effect only while the icon exists.
  if (enabled) owner_ = owner;
}

int CTrayIcon::OnNotify(int id, int mouseMessage) {
  // Only kIconId is handled, whatever id Create was given; any other id returns 0.
  if (id != kIconId) return 0;
  if (mouseMessage == kLeftDoubleClick) {
    SendMessage(main_, UM_ACTIVATE);
  } else if (mouseMessage == kRightButtonUp && !tracking_) {
    if (owner_) {
      owner_->raise();
      owner_->activateWindow();
    }
    CNewMenu menu("Tobri");
    // Unlike TrackPlayerMenu, the first item follows whether the player is currently hidden.
    FillPlayerMenu(menu, IsHiddenState(g_nWindowState), g_strSkinInfo);
    tracking_ = true;
    int command = menu.Track(QCursor::pos());
    tracking_ = false;
    // Posted rather than sent, so the command runs after this handler has returned.
    if (command) PostMessage(main_, UM_COMMAND, command, 0);
  }
  return 1;
}
