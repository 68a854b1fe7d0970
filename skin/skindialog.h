#pragma once
// The base of every skinned window: no caption and no frame, a shape cut out
// of the window's own painting by the key colour (pure blue pixels are holes
// that the eye and the mouse go through), and dragged by any point of its
// body. A derived window paints its skin background in paintEvent (usually
// with PaintBitmapFile), sizes and places itself, then calls
// SetTransparentColor(kKeyColor, true); it calls it again after every skin
// change, since the shape follows the new background. A window with areas
// that open a page names them in OverLink: the mouse shows the hand there.
// The tool tips of every skinned window show after kToolTipDelayMs.

#include <QDialog>
#include <QPoint>

#include "skinlayout.h"

class CSkinDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kToolTipDelayMs = 80;

  explicit CSkinDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);

  // Enable: every pixel of exactly `key` in the window's painting stops being
  // part of the window. Disable: the whole rectangle is the window again.
  bool SetTransparentColor(COLORREF key, bool enable);
  bool IsTransparent() const { return transparent_; }

  enum ESide { kLeftOfOwner, kRightOfOwner };
  // Takes `size` and stands against that edge of `owner`'s window, level with
  // its top, kept on the screen (at the screen's top left without an owner).
  void PlaceBeside(const QWidget* owner, const QSize& size, ESide side);
  // A dialog that is its skin background `file` ("/set_bg.bmp"): takes its
  // size and stands beside `owner`, shaped by the key colour. Without the
  // file it says string 106 in a box over `owner` and returns false.
  bool OpenOnBackground(const char* file, QWidget* owner, ESide side);
  void SetDragByBody(bool drag) { dragByBody_ = drag; }
  // Says that the skin's files are missing (string 106, kept in g_strMessage)
  // in a box over `over`: kCannotOpen where the window cannot open, kSkinStays
  // where the skin in force stays.
  enum EMissingFiles { kCannotOpen, kSkinStays };
  static void SayFilesMissing(QWidget* over, EMissingFiles what);
  // Above every other window or not; a shown window stays shown.
  void KeepOnTop(bool onTop);
  // One of the player's own windows (the main and the mini window), which
  // screen readers meet as a frame, not as a dialog.
  void SetPlayerWindow() { playerWindow_ = true; }
  bool IsPlayerWindow() const { return playerWindow_; }
  // Shows the hand or the arrow for where the mouse stands now: an area
  // that opens a page may come or go under a mouse that does not move.
  void RefreshLinkCursor();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // For windows that neither end by Enter or Escape nor ask for help by F1:
  // takes those keys and says so.
  static bool SwallowDialogKeys(QKeyEvent* event);
  // Enter ends the dialog with `result` (a dialog without a default
  // button would ignore it); true when the key was Enter.
  bool EndOnEnter(QKeyEvent* event, int result);

  // Moves the window with the mouse from this press on, as a press on a
  // caption would; for windows that check their own click areas first.
  void StartMove(QMouseEvent* press);

  // Whether `point` (in the window) lies on an area that opens a page.
  virtual bool OverLink(const QPoint& point) const;

 private:
  void UpdateShape();
  void ShowLinkCursor(bool overLink);

  bool dragByBody_ = true;
  bool transparent_ = false;
  COLORREF key_ = 0;
  bool shaping_ = false;
  bool moving_ = false;
  bool overLink_ = false;
  bool playerWindow_ = false;
  QPoint moveOffset_;
};
