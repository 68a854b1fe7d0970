#pragma once
// A read-only, multi-line text box with a vertical scroll bar whose
// background is either one colour or the window's picture beneath it. A
// click never leaves the focus in it: the focus goes on to its window, so
// no caret ever shows in it. Tab does stop there, for a person without a
// mouse to scroll the text (arrows, Page Up/Down) and a screen reader to
// read it; the box then shows the focus mark, still without a caret.

#include <QPlainTextEdit>

#include "focusmark.h"
#include "skinlayout.h"

class CTransparentEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr COLORREF kTransparent = 0xFFFFFFFF;

  CTransparentEdit(int id, QWidget* parent);

  int GetDlgCtrlID() const { return id_; }
  // Keeps the colour (kTransparent: the window's picture shows through) and
  // repaints the window's picture under the box.
  void SetBkColor(COLORREF color);
  COLORREF BkColor() const { return backColor_; }
  // The old texts break lines with CR LF; here they become plain line breaks.
  void SetText(const QString& text);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int id_;
  COLORREF backColor_ = kTransparent;
  CFocusMark focusMark_{this};
};
