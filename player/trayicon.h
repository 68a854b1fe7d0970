#pragma once
// The player's icon in the notification area. A double click brings the
// player forward or shows it again; a right click opens the command menu,
// whose choice goes to the main window as a command. Where the desktop has
// no notification area the icon is not added (enabled stays 0) and the
// player cannot hide itself.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;
class QWidget;

class CTrayIcon : public QObject {
  Q_OBJECT
 public:
  static constexpr int kIconId = 124;
  // The mouse messages the notification area reports.
  static constexpr int kLeftDoubleClick = 0x0203;
  static constexpr int kRightButtonUp = 0x0205;

  CTrayIcon();
  ~CTrayIcon() override;

  bool Create(QWidget* owner, int callbackMessage, const QString& tip, const QIcon& icon, int id);
  void Remove();
  void SetOwner(QWidget* owner);
  int OnNotify(int id, int mouseMessage);

  int enabled = 0;

 private:
  QSystemTrayIcon* icon_ = nullptr;
  QPointer<QWidget> main_;
  QPointer<QWidget> owner_;
  // The icon's menu is up: a click that comes meanwhile (the desktop's tray
  // may send any number) opens no second one inside it.
  bool tracking_ = false;
  int callbackMessage_ = 0;
  int id_ = 0;
};

extern CTrayIcon g_trayIcon;
