/*
 * Draws a skin button from its up, down or disabled image and turns mouse, keyboard and
 * screen-reader presses into WM_SKINBUTTON messages posted to the parent. current_ points at one
 * of the three member images and decides both what is painted and the widget's size. A check box
 * keeps its value in checked_, apart from state_, so disabling and enabling restore it. A new
 * button is hidden and has no image until SetBitmaps.
 */
#include "skinbutton.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "bitmaphelpers.h"
#include "messageevent.h"
#include "messages.h"
#include "skinaccessible.h"
#include "skinbitmap.h"

CSkinButton::CSkinButton(int id, QWidget* parent) : QWidget(parent), id_(id) {
  // The factory is installed before any button exists for a screen reader to ask about.
  InstallSkinAccessibility();
  // Tab focus only: a mouse click does not take the focus.
  setFocusPolicy(Qt::TabFocus);
  hide();
}

bool CSkinButton::LoadBitmaps(const QString& up, const QString& down, const QString& disabled, int kind,
                              bool handCursor) {
  auto load = [](const QString& path) { return path.isEmpty() ? QImage() : CSkinBitmap::Read(path); };
  return SetBitmaps(load(up), load(down), load(disabled), kind, handCursor);
}

bool CSkinButton::SetBitmaps(const QImage& up, const QImage& down, const QImage& disabled, int kind, bool handCursor) {
  // Cleared first so that the ShowImage call in ShowEnabledState always resizes and repaints, even
  // when it picks the same member image as before.
  current_ = nullptr;
  up_ = up;
  down_ = down;
  disabled_ = disabled;
  for (QImage* image : {&up_, &down_, &disabled_}) ApplyKey(image);
  kind_ = kind;
  checked_ = false;
  ShowEnabledState();
  handCursor_ = handCursor;
  if (handCursor)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
  ResizeToImage();
  return true;
}

// Key pixels become fully transparent once, in the image itself; the widget
// system then shows the parent's picture through them at every paint.
void CSkinButton::ApplyKey(QImage* image) const {
  if (key_ != kNoKeyColor) *image = KeyedImage(*image, key_);
}

void CSkinButton::SetTransparentColor(COLORREF key) {
  key_ = key;
  const QImage* current = current_;
  for (QImage* image : {&up_, &down_, &disabled_}) ApplyKey(image);
  current_ = current;
  update();
}

void CSkinButton::SetState(int state) {
  state_ = state;
  switch (state) {
    case kHidden:
      hide();
      current_ = nullptr;
      // With its images dropped, a hidden button draws nothing until SetBitmaps gives it new ones.
      // Its kind and key colour stay.
      up_ = down_ = disabled_ = QImage();
      break;
    case kUp:
    case kDown: {
      bool was = checked_;
      // Up and down set the value for any kind, but only a check box announces it, and only on a
      // real change: setting 2 twice announces once.
      checked_ = state == kDown;
      ShowImage(checked_ ? &down_ : &up_);
      if (kind_ == kCheckBox && was != checked_) AnnounceChecked();
      break;
    }
    // changeEvent then runs ShowEnabledState, which shows the disabled image.
    case kDisabled: setEnabled(false); break;
  }
}

void CSkinButton::PlaceAt(int x, int y, bool show) {
  move(x, y);
  // Raised so it draws above its siblings, the parent's other controls.
  raise();
  setVisible(show);
}

void CSkinButton::ShowImage(const QImage* image) {
  // The same image again: no resize and no repaint.
  if (image == current_) return;
  current_ = image;
  ResizeToImage();
  // repaint rather than update, so the new image is drawn before this call returns.
  repaint();
}

void CSkinButton::ResizeToImage() { resize(current_ ? current_->size() : QSize(0, 0)); }

void CSkinButton::paintEvent(QPaintEvent*) {
  if (!current_ || current_->isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, *current_);
  if (focusMark_.Shows()) CFocusMark::Draw(painter, rect());
}

bool CSkinButton::Inside(const QPoint& p) const {
  // Inclusive of width and height, so a point one pixel past the right or bottom edge still counts
  // as inside.
  return p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
}

// Posted, not sent, so the parent handles it after the current event has returned.
void CSkinButton::Notify(int state) { PostMessage(parentWidget(), WM_SKINBUTTON, id_, state); }

void CSkinButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  ShowImage(&down_);
  // A check box toggles on the press and never captures the mouse; a push button waits for the
  // release.
  if (kind_ == kCheckBox) {
    Toggle();
  } else {
    state_ = kDown;
    captured_ = true;
  }
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Only a button that holds the mouse hears of moves outside itself.
  if (captured_ && (kind_ == kPushButton || state_ == kDown) && !Inside(event->position().toPoint())) {
    captured_ = false;
    state_ = kUp;
    ShowImage(&up_);
  }
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  // Example: pressed on the button, dragged off (mouseMoveEvent drops the capture) and released
  // outside gives false, and no click is reported. Released back over it gives true.
  bool reachesUs = captured_ || Inside(event->position().toPoint());
  captured_ = false;
  if (kind_ != kPushButton || !reachesUs) return;
  state_ = kUp;
  ShowImage(&up_);
  Notify(0);
}

void CSkinButton::Toggle() {
  // An unchecked box becomes 2 and a checked one 1; the parent receives that new state as lParam.
  SetState(checked_ ? kUp : kDown);
  Notify(state_);
}

void CSkinButton::AnnounceChecked() const {
  // Nothing is built when no screen reader listens.
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(const_cast<CSkinButton*>(this), changed);
  QAccessible::updateAccessibility(&event);
}

void CSkinButton::Press() {
  if (kind_ == kCheckBox)
    Toggle();
  else
    Notify(0);
}

void CSkinButton::keyPressEvent(QKeyEvent* event) {
  if (!CFocusMark::IsPressKey(event)) return QWidget::keyPressEvent(event);
  event->accept();
  // Auto-repeat is swallowed, so holding the key down presses the button once.
  if (!event->isAutoRepeat()) Press();
}

void CSkinButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) ShowEnabledState();
}

// A window disables its buttons (and a parent window its children) while it
// waits; a check box comes back from that with the value it had, and without
// a disabled picture of its own it shows that value meanwhile. A push button
// comes back up.
void CSkinButton::ShowEnabledState() {
  const QImage* value = kind_ == kCheckBox && checked_ ? &down_ : &up_;
  if (isEnabled()) {
    state_ = value == &down_ ? kDown : kUp;
    ShowImage(value);
  } else {
    state_ = kDisabled;
    ShowImage(disabled_.isNull() ? value : &disabled_);
  }
}
