#pragma once
// The mark a skinned control shows while it holds the keyboard's focus: a
// dotted rectangle just inside its edge, white dots on black, so that it
// shows on any skin's colours. As desktop toolkits do, it shows only when
// the focus came by the keyboard (Tab, Shift+Tab, a shortcut), never after a
// click, and it stays when the window only loses and regains activation.
// A control keeps one and tells it of its focus events.

class QFocusEvent;
class QKeyEvent;
class QPainter;
class QRect;
class QWidget;

class CFocusMark {
 public:
  void FocusIn(const QFocusEvent* event);
  void FocusOut(const QFocusEvent* event);
  // Whether `control`, the owner, shows the mark now.
  bool Shows(const QWidget* control) const;
  // Draws the mark along the inside of `rect`.
  static void Draw(QPainter& painter, const QRect& rect);
  // Space, Return and Enter: the keys that press the control holding the
  // focus (once, however long they are held).
  static bool IsPressKey(const QKeyEvent* event);

 private:
  bool byKeyboard_ = false;
};
