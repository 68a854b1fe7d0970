#pragma once
// A one-line or multi-line text with its own font and text colour, drawn
// straight onto its window's picture unless it is given a background colour.

#include <QLabel>

#include "skinlayout.h"

class CColorLabel : public QLabel {
  Q_OBJECT
 public:
  // The background "colour" that leaves the window's picture showing.
  static constexpr COLORREF kTransparent = 0xFFFFFFFF;

  CColorLabel(int id, QWidget* parent);

  int GetDlgCtrlID() const { return id_; }
  // Height in pixels and weight as in a Windows font (400 normal, 700
  // bold); the face falls back to a sans-serif one where it is missing.
  void SetText(const QString& text, int height, int weight, bool underline, const QString& face, COLORREF textColor);
  void SetBkColor(COLORREF color);
  COLORREF TextColor() const { return textColor_; }
  COLORREF BkColor() const { return backColor_; }
  // Repaints the window's picture under the label, less a 2-pixel border.
  void Refresh();

 private:
  int id_;
  COLORREF textColor_ = 0;
  COLORREF backColor_ = kTransparent;
};
