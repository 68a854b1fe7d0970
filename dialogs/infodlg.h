#pragma once
// The programme information window: the title and the description of the
// programme on air, beside the player's window. It is modeless, one at a
// time: the main window makes it and forgets it when it reports
// UM_INFO_CLOSED, which it posts when its close button ends it and when it
// cannot open for lack of its background bitmap. It takes the programme's
// texts once, just after it opens, and does not follow later changes.

#include <QColor>

#include "skindialog.h"

class CColorLabel;
class CSkinButton;
class CTransparentEdit;
class CWindowTimers;

class CInfoDlg : public CSkinDialog {
  Q_OBJECT
 public:
  enum EControl { kPicture = 1021, kClose = 1022, kDescription = 1023, kTitle = 1083 };
  enum ETimer { kFillTimer = 1 };
  static constexpr int kFillMs = 10;

  // `parent` is the main window: it gets UM_INFO_CLOSED.
  explicit CInfoDlg(QWidget* parent);

  // The window it opens beside (main or mini window); the parent when none.
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // Lays the window out from the current skin and shows it; false, after an
  // error box, UM_INFO_CLOSED and the window's end, when the skin has no
  // info_bg.bmp.
  bool Create();

  CColorLabel* Title() const { return title_; }
  CTransparentEdit* Description() const { return description_; }
  CSkinButton* CloseButton() const { return close_; }
  COLORREF TitleColor() const { return titleColor_; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  void Place(const QSize& size);
  void LayOut();
  void Fill();
  void End();

  QWidget* owner_ = nullptr;
  COLORREF titleColor_ = 0;
  CColorLabel* title_;
  CTransparentEdit* description_;
  CSkinButton* close_;
  CWindowTimers* timers_;
};
