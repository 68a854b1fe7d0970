#pragma once
// The player's main window: a skinned, caption-less window whose size, shape
// and every control come from the current skin. It owns the player control,
// the tray icon and the programme guide, and is the hub of the program's
// messages: its own buttons, the menus, the tray, the guide, the view window
// and a second start of the program all send their requests here. The
// program ends when it closes.

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <string>

#include "infodlg.h"
#include "linkhandler.h"
#include "minidlg.h"
#include "skindialog.h"

class CCharacter;
class CInstanceChannel;
class CLinkArea;
class CLinkButtons;
class CMessageEditor;
class CMessageEvent;
class CMprisService;
class CProgramGuide;
class CScrollLine;
class CSkinButton;
class CSkinSlider;
class CWindowTimers;

class CMainDlg : public CSkinDialog, public ILinkHandler {
  Q_OBJECT
 public:
  enum EPlacement { kShowAtStoredPlace, kKeepPlace };
  enum ETimer { kStartTimer = 1, kPlayingTimer = 2, kViewTimer = 3, kSkinAppliedTimer = 4 };
  static constexpr int kSkinAppliedDelayMs = 100;
  static constexpr int kGuideReloadSpacingMs = 60000;

  explicit CMainDlg(QWidget* parent = nullptr);
  ~CMainDlg() override;

  // Reads the layout (when `reload`) and the background of skin `name`
  // and lays every control out from it; false when a file is missing.
  bool ApplySkin(const std::string& name, EPlacement placement, bool reload);
  void SetScrollText(const QString& text, const QString& link);
  void OnCommand(int id, int state);
  void OpenLink(QWidget* from, const QString& link) override;

  // Test access to the parts a person sees.
  CScrollLine* ScrollLine() const { return scroll_; }
  CSkinButton* Button(int id) const;
  CSkinSlider* VolumeSlider() const { return volume_; }
  CMessageEditor* Message() const { return message_; }
  CInfoDlg* Info() const { return info_; }
  CMiniDlg* Mini() const { return mini_; }
  CMprisService* Mpris() const { return mpris_; }
  CCharacter* Character() const { return character_; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool OverLink(const QPoint& point) const override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  // Set-up and the end.
  void Initialise();
  void StartUp();
  void ShutDown();
  void OnTimer(int id);
  bool OnMessage(CMessageEvent* m);

  // Layout (maindlgskin.cpp).
  void PlaceWindow(const QSize& size, EPlacement placement);
  QPoint StoredPlace(const QSize& size) const;
  void SetTopMost(bool topMost);
  void PlaceControls();
  // A file of the skin being laid out: during a skin change the new skin's
  // files are read before its name becomes the current one.
  QString SkinPath(const char* file) const;
  void ChangeSkin(const std::string& name);
  void ChooseSkin();
  void OnSkinApplied();

  // Commands (maindlgcommands.cpp).
  void Play(bool retry = false);
  void ReloadGuideWithoutProgramme();
  void Stop();
  void ShowMuteState();
  void ToggleView();
  void ToggleHide();
  void SendText();
  void Close();
  void ShowAgain();
  // Brings the player forward, or the window of ours that waits for an
  // answer when there is one.
  void BringForward();
  // That window (a question, a dialog run modally), when one is up.
  QWidget* OtherModal() const;
  void OnProgramInfo();
  void OnNoProgram();
  void OnScheduledStart();
  // A volume from outside the windows: the player and both sliders take it.
  void SetVolume(int volume);
  void RefreshMpris();
  // Tells screen readers what plays: "Playing" or "Stopped" and the
  // programme's title, as the window's description.
  void AnnounceState();
  // The settings (maindlgsettings.cpp).
  void OpenSettings();
  void ApplySettings(uint8_t optionBits);
  void UpdateStartupEntry();
  void OpenInfo();
  void ShowAbout();
  void OnPlaying(bool showView);
  bool ScrollShowsConnecting() const;
  void ShowBox(const QString& text, int icon);

  // The mini window (maindlgmini.cpp).
  void OpenMini();
  void ReturnFromMini(const QRect& miniFrame, bool skinChanged);
  static bool MiniActive();
  // The window the person sees the player in: this one or the mini window.
  QWidget* PlayerWindow();

  CWindowTimers* timers_;
  CProgramGuide* guide_ = nullptr;
  CInstanceChannel* instance_ = nullptr;
  // Made with the player control; null until then.
  CMprisService* mpris_ = nullptr;
  // The open programme information window; it ends by itself.
  QPointer<CInfoDlg> info_;
  // The mini window deletes itself when it closes.
  QPointer<CMiniDlg> mini_;
  CMessageEditor* message_;
  CScrollLine* scroll_;
  CSkinSlider* volume_;
  CLinkButtons* links_;
  CCharacter* character_;
  std::vector<CSkinButton*> buttons_;
  QRect homeArea_;
  // The home-page area for the keyboard and screen readers.
  CLinkArea* home_;
  // Read with each skin: the character's steps repaint parts of the window
  // several times a second.
  QImage background_;
  bool topMost_ = false;
  // Shown at its place once; a window that never was has no place to store.
  bool placed_ = false;
  bool viewAvailable_ = false;
  std::string fmUrl_, visualFmUrl_;
  QElapsedTimer guideReloaded_;  // since Play last reloaded the guide
  // The guide has told what is on air (and not since that nothing is).
  bool programmeKnown_ = false;
  std::string layoutSkin_;
};

// 1 while a skin is being applied.
extern int g_bSkinChanging;
