#pragma once
// A part of a skinned window's picture that opens a page (the home-page
// area, the character while its event has a page, the mini window's link),
// made reachable without the mouse: it takes the keyboard's focus by Tab,
// shows the focus mark over the picture, and Enter or Space activate it.
// Screen readers see it as a link named by what it opens. The mouse goes
// through it to the window, which handles clicks on its picture itself.

#include <QWidget>

#include "focusmark.h"

class CLinkArea : public QWidget {
  Q_OBJECT
 public:
  // `name`: what the area opens, in the user's language.
  CLinkArea(const QString& name, QWidget* parent);

  // Covers `area` of the parent and shows, or hides when `area` is empty.
  void PlaceAt(const QRect& area);
  // What a press (the keyboard's or a screen reader's) does.
  void Activate() { emit Activated(); }

 signals:
  void Activated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CFocusMark mark_{this};
};
