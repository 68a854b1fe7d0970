#pragma once
// The one button of the skinned windows: a push button or a check box drawn
// from skin bitmaps (up, down and optionally disabled), sized to its image.
// It reports to its parent only by posting WM_SKINBUTTON (wParam: its id;
// lParam: 0 for a push button click, the new state 1 or 2 for a check box).
//
// With the keyboard's focus (by Tab) it shows the focus mark, and Space or
// Enter press it as a click would. Screen readers see a push button, a check
// box or (SetLink) a link, named by its accessible name or its tool tip.
//
// A window places one from a two-value layout key:
//   button->LoadBitmaps(SkinFilePath("/main_btn_play_up.bmp"),
//                       SkinFilePath("/main_btn_play_dn.bmp"), {}, CSkinButton::kPushButton, false);
//   button->SetTransparentColor(kKeyColor);
//   button->PlaceAt(x, y);

#include <QImage>
#include <QWidget>

#include "focusmark.h"
#include "skinlayout.h"

class CSkinButton : public QWidget {
  Q_OBJECT
 public:
  enum EKind { kPushButton = 0, kCheckBox = 2 };
  enum EState { kHidden = 0, kUp = 1, kDown = 2, kDisabled = 3 };
  // No key colour: the images are shown as they are.
  static constexpr COLORREF kNoKeyColor = 0x10000000;

  CSkinButton(int id, QWidget* parent);

  int GetDlgCtrlID() const { return id_; }
  // An empty or unreadable path gives a null image: nothing shows while it is current.
  bool LoadBitmaps(const QString& up, const QString& down, const QString& disabled, int kind, bool handCursor);
  bool SetBitmaps(const QImage& up, const QImage& down, const QImage& disabled, int kind, bool handCursor);
  // Pixels of `key` show the parent's picture beneath the button.
  void SetTransparentColor(COLORREF key);
  // 0 hides the button and drops its images; 1 and 2 show the up and down
  // images; 3 disables it.
  void SetState(int state);
  int GetState() const { return state_; }
  bool IsCheckBox() const { return kind_ == kCheckBox; }
  bool IsChecked() const { return checked_; }
  // A picture that opens a page rather than a command: it is a link to
  // screen readers, and otherwise the same button.
  void SetLink(bool link) { link_ = link; }
  bool IsLink() const { return link_; }
  // What a click does: a push button reports a click, a check box toggles.
  void Press();
  // Moves the button to (x, y) in its parent at its own size, on top.
  void PlaceAt(int x, int y, bool show = true);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowImage(const QImage* image);
  void ResizeToImage();
  void ApplyKey(QImage* image) const;
  void ShowEnabledState();
  bool Inside(const QPoint& point) const;
  void Notify(int state);
  // A check box takes its other value and says so.
  void Toggle();
  // Tells screen readers of a new checked state.
  void AnnounceChecked() const;

  int id_;
  QImage up_, down_, disabled_;
  const QImage* current_ = nullptr;
  COLORREF key_ = kNoKeyColor;
  bool handCursor_ = false;
  int kind_ = kPushButton;
  int state_ = kHidden;
  // A check box's value, kept while the box is disabled.
  bool checked_ = false;
  // A push button holds the mouse from its press until the release or until
  // the mouse leaves it; a release it no longer holds counts only over it.
  bool captured_ = false;
  CFocusMark focusMark_{this};
  bool link_ = false;
};
