#pragma once
// A read-only, multi-line text box with a vertical scroll bar whose
// background is either one colour or the window's picture beneath it. It
// never holds the keyboard focus: the focus goes on to its window, so no
// caret ever shows in it.

#include <QPlainTextEdit>

#include "skinlayout.h"

class CTransparentEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr COLORREF kTransparent = 0xFFFFFFFF;

  CTransparentEdit(int id, QWidget* parent);

  int GetDlgCtrlID() const { return m_nId; }
  // Keeps the colour (kTransparent: the window's picture shows through) and
  // repaints the window's picture under the box.
  void SetBkColor(COLORREF color);
  COLORREF BkColor() const { return m_bkColor; }
  // The old texts break lines with CR LF; here they become plain line breaks.
  void SetText(const QString& text);

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  int m_nId;
  COLORREF m_bkColor = kTransparent;
};
