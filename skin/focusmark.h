#pragma once
// The mark a skinned control shows while it holds the keyboard's focus: a
// dotted rectangle just inside its edge, white dots on black, so that it
// shows on any skin's colours. As desktop toolkits do, it shows only when
// the focus came by the keyboard (Tab, Shift+Tab, a shortcut), never after a
// click, and it stays when the window only loses and regains activation.
// A control keeps one; it watches the control's focus events itself and
// has the control painted again when the focus comes or goes.

#include <QObject>

class QFocusEvent;
class QKeyEvent;
class QPainter;
class QRect;
class QWidget;

class CFocusMark : public QObject {
 public:
  explicit CFocusMark(QWidget* control);
  // Whether the control shows the mark now.
  bool Shows() const;
  // Draws the mark along the inside of `rect`.
  static void Draw(QPainter& painter, const QRect& rect);
  // Space, Return and Enter: the keys that press the control holding the
  // focus (once, however long they are held).
  static bool IsPressKey(const QKeyEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FocusIn(const QFocusEvent* event);
  void FocusOut(const QFocusEvent* event);

  QWidget* control_;
  bool byKeyboard_ = false;
};
