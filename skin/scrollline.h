#pragma once
// The news line: text moving one pixel to the left per tick of timer 2025,
// its copies following each other with a 50-pixel gap. Text with a link is
// blue; under the mouse it is underlined and shows the hand cursor, and a
// click hands the link to the ILinkHandler. The mouse over any text pauses
// the line, and so does hiding it or its window. Each tick shifts the drawn
// line and paints only the uncovered column, on the X server itself where
// there is one (CX11Scroller).
//
// Tab reaches it: while it holds the keyboard's focus it stands still with
// the focus mark, its current text underlined when it has a link, and
// Enter or Space open that link. Screen readers read it as a label whose
// name is the text it shows, with the link as a child.
//
// A window lays it out from "[MAIN_SCR]" (setGeometry, show), then, when the
// colour key exists, SetBkColor(colour) and SetInterval(30); to show a text:
// Clear(), AddItem(text, link), Start(true).

#include <QFont>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "focusmark.h"
#include "scrollitem.h"
#include "skinlayout.h"

class CWindowTimers;
class CX11Scroller;
class QPainter;
class ILinkHandler;

class CScrollLine : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTimerId = 2025;
  static constexpr int kGap = 50;
  static constexpr int kMargin = 2;
  // The usual granularity of the platform's timers: a line without a colour
  // key was meant to run "as fast as the timer allows", which is this.
  static constexpr int kMinInterval = 15;
  // Longer texts are cut here: each text is drawn once into a picture as
  // wide as the text, and a minute of scrolling is plenty for a news line.
  static constexpr int kMaxTextLength = 1024;
  static constexpr COLORREF kLinkColor = 0xFF0101;
  static constexpr COLORREF kTextColor = 0x010101;

  CScrollLine(int id, QWidget* parent);
  ~CScrollLine() override;

  int GetDlgCtrlID() const { return id_; }
  void SetBkColor(COLORREF color);
  // Takes effect at the next start or resume; never below kMinInterval.
  void SetInterval(int ms) { interval_ = std::max(ms, kMinInterval); }
  int GetInterval() const { return interval_; }
  void SetLinkHandler(ILinkHandler* handler) { linkHandler_ = handler; }
  bool AddItem(const QString& text, const QString& link);
  void Clear();
  // False, changing nothing, when there are no items.
  bool Start(bool reset);
  void GetLastItem(QString* text, QString* link = nullptr) const;
  // The text the line shows at its left, or its first text before it
  // scrolls in; its link. Empty when there is none.
  QString CurrentText() const;
  QString CurrentLink() const;
  // Hands the current text's link, if it has one, to the link handler.
  void OpenCurrentLink();

  // One tick of the timer: every copy moves a pixel to the left.
  void OnTick();
  bool IsScrolling() const;
  // The period of the running timer in milliseconds; -1 while it stands.
  int TickInterval() const;
  bool IsHovering() const { return hovering_; }
  // Left x of every copy now on the line, left to right.
  std::vector<int> CopyPositions() const;
  // The control less its margin: text is drawn and clipped here.
  QRect InnerRect() const { return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin); }
  // A line with no inner area has nothing to show: it neither ticks nor draws text.
  bool HasRoom() const { return !InnerRect().isEmpty(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct TCopy {
    int item;
    int position;
  };
  std::vector<TCopy> Copies() const;
  int HitTest(const QPoint& point) const;
  QRect CopyRect(const TCopy& copy) const;
  void MakeFonts();
  void Prerender(CScrollItem* item) const;
  void DrawText(QPainter& painter, const CScrollItem& item, const QRect& box, bool hovered) const;
  void PaintLine(QPainter& painter, const QRect& area) const;
  bool StepOnServer();
  QImage Column(const QRect& strip) const;
  void BeginHover(int item);
  void EndHover();
  int CurrentItem() const;
  bool ShowsFocusMark() const { return focusMark_.Shows(); }
  // The timer runs while the line is started, on the screen, not hovered,
  // not read by the keyboard (which shows the mark) and has room for its text.
  void UpdateTimer();

  int id_;
  std::vector<std::unique_ptr<CScrollItem>> items_;
  COLORREF hoverColor_ = kLinkColor;
  COLORREF backColor_;
  int interval_ = kMinInterval;
  QFont normalFont_, linkFont_;
  int hovered_ = -1;
  bool hovering_ = false;
  bool started_ = false;
  bool onScreen_ = false;
  std::vector<int> visible_;  // item index of each copy on the line, left to right
  QString lastText_, lastLink_;
  ILinkHandler* linkHandler_ = nullptr;
  CWindowTimers* timers_;
  std::unique_ptr<CX11Scroller> scroller_;
  bool steppedOnServer_ = false;  // since the last stop
  CFocusMark focusMark_{this};
};
