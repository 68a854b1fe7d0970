#pragma once
// The small window that stands in for the main window after Mini: play,
// stop, mute, volume, the programme information, the view, hide, close, the
// news line, the site's area and the way back. It keeps almost no logic of
// its own: every command goes to the hidden main window (its owner), which
// stays the program's principal window. It is a window of its own, not a
// child of the main window, so that hiding the main window leaves it shown.

#include <QPointer>
#include <QRect>
#include <string>

#include "linkhandler.h"
#include "skindialog.h"

class CLinkArea;
class CMessageEvent;
class CScrollLine;
class CSkinButton;
class CSkinSlider;
class CWindowTimers;

class CMiniDlg : public CSkinDialog {
  Q_OBJECT
 public:
  enum EPlacement { kShowAtOwner, kKeepPlace };
  // Control ids.
  static constexpr int kHideId = 1025, kMainId = 1026, kInfoId = 1027, kPlayId = 1028, kStopId = 1029, kMuteId = 1030,
                       kViewId = 1031, kVolumeId = 1032, kCloseId = 1033, kScrollId = 1078;
  static constexpr int kSkinAppliedTimer = 1;

  explicit CMiniDlg(QWidget* owner);
  ~CMiniDlg() override;

  // Before Create.
  void SetOptions(bool topMost, bool infoShown, bool viewShown);
  // The settings' keep-on-top, while the mini window is the player's window.
  void SetTopMost(bool topMost);
  // Who opens the site when its area is pressed (the main window).
  void SetLinkHandler(ILinkHandler* handler) { linkHandler_ = handler; }
  // Lays the window out in the current skin and shows it at the owner's
  // place. When the skin cannot be shown it says so, closes and deletes
  // itself later, and returns false.
  bool Create();
  bool ApplySkin(const std::string& name, EPlacement placement, bool reload);
  // The main window's programme news: the info and view buttons come and go
  // with it, where the skin places them.
  void ShowInfoButton(bool shown);
  void ShowViewButton(bool shown);
  // The mute box shows the player's mute, down or up: the main window's
  // Mute and Play change it from either window.
  void ShowMuteState();

  // Test access to the parts a person sees.
  CSkinButton* Button(int id) const;
  CSkinSlider* VolumeSlider() const { return volume_; }
  CScrollLine* ScrollLine() const { return scroll_; }
  QRect LinkRect() const { return linkRect_; }
  bool SkinChanged() const { return skinChanged_; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool OverLink(const QPoint& point) const override { return linkRect_.contains(point); }
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool OnMessage(CMessageEvent* m);
  void OnButton(int id, int state);
  void ReturnToMain();
  void ChangeSkin(const QString& name);
  bool ApplyCurrentSkinAgain(const std::string& layout);
  void OnSkinApplied();
  void PlaceControls();
  void OpenSite();

  QPointer<QWidget> owner_;
  ILinkHandler* linkHandler_ = nullptr;
  CWindowTimers* timers_;
  CScrollLine* scroll_;
  CSkinSlider* volume_;
  std::vector<CSkinButton*> buttons_;
  bool topMost_ = false, infoShown_ = false, viewShown_ = false;
  // Whether the skin placed the info and view buttons.
  bool infoPlaced_ = false, viewPlaced_ = false;
  bool skinChanged_ = false;
  QRect linkRect_;
  // The site's area for the keyboard and screen readers.
  CLinkArea* linkArea_;
  std::string layoutSkin_;
};
