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

CSkinButton::CSkinButton(int id, QWidget* parent) : QWidget(parent), m_nId(id) {
  InstallSkinAccessibility();
  setFocusPolicy(Qt::TabFocus);
  hide();
}

bool CSkinButton::LoadBitmaps(const QString& up, const QString& down, const QString& disabled, int kind,
                              bool handCursor) {
  auto load = [](const QString& path) { return path.isEmpty() ? QImage() : CSkinBitmap::Read(path); };
  return SetBitmaps(load(up), load(down), load(disabled), kind, handCursor);
}

bool CSkinButton::SetBitmaps(const QImage& up, const QImage& down, const QImage& disabled, int kind, bool handCursor) {
  m_pCurrent = nullptr;
  m_up = up;
  m_down = down;
  m_disabled = disabled;
  for (QImage* image : {&m_up, &m_down, &m_disabled}) ApplyKey(image);
  m_nKind = kind;
  m_bChecked = false;
  ShowEnabledState();
  m_bHandCursor = handCursor;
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
  if (m_key != kNoKeyColor) *image = KeyedImage(*image, m_key);
}

void CSkinButton::SetTransparentColor(COLORREF key) {
  m_key = key;
  const QImage* current = m_pCurrent;
  for (QImage* image : {&m_up, &m_down, &m_disabled}) ApplyKey(image);
  m_pCurrent = current;
  update();
}

void CSkinButton::SetState(int state) {
  m_nState = state;
  switch (state) {
    case kHidden:
      hide();
      m_pCurrent = nullptr;
      m_up = m_down = m_disabled = QImage();
      break;
    case kUp:
    case kDown: {
      bool was = m_bChecked;
      m_bChecked = state == kDown;
      ShowImage(m_bChecked ? &m_down : &m_up);
      if (m_nKind == kCheckBox && was != m_bChecked) AnnounceChecked();
      break;
    }
    case kDisabled: setEnabled(false); break;
  }
}

void CSkinButton::PlaceAt(int x, int y, bool show) {
  move(x, y);
  raise();
  setVisible(show);
}

void CSkinButton::ShowImage(const QImage* image) {
  if (image == m_pCurrent) return;
  m_pCurrent = image;
  ResizeToImage();
  repaint();
}

void CSkinButton::ResizeToImage() { resize(m_pCurrent ? m_pCurrent->size() : QSize(0, 0)); }

void CSkinButton::paintEvent(QPaintEvent*) {
  if (!m_pCurrent || m_pCurrent->isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, *m_pCurrent);
  if (m_focusMark.Shows(this)) CFocusMark::Draw(painter, rect());
}

bool CSkinButton::Inside(const QPoint& p) const {
  return p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
}

void CSkinButton::Notify(int state) { PostMessage(parentWidget(), WM_SKINBUTTON, m_nId, state); }

void CSkinButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  ShowImage(&m_down);
  if (m_nKind == kCheckBox) {
    Toggle();
  } else {
    m_nState = kDown;
    m_bCaptured = true;
  }
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Only a button that holds the mouse hears of moves outside itself.
  if (m_bCaptured && (m_nKind == kPushButton || m_nState == kDown) && !Inside(event->position().toPoint())) {
    m_bCaptured = false;
    m_nState = kUp;
    ShowImage(&m_up);
  }
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  bool reachesUs = m_bCaptured || Inside(event->position().toPoint());
  m_bCaptured = false;
  if (m_nKind != kPushButton || !reachesUs) return;
  m_nState = kUp;
  ShowImage(&m_up);
  Notify(0);
}

void CSkinButton::Toggle() {
  SetState(m_bChecked ? kUp : kDown);
  Notify(m_nState);
}

void CSkinButton::AnnounceChecked() const {
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(const_cast<CSkinButton*>(this), changed);
  QAccessible::updateAccessibility(&event);
}

void CSkinButton::Press() {
  if (m_nKind == kCheckBox)
    Toggle();
  else
    Notify(0);
}

void CSkinButton::keyPressEvent(QKeyEvent* event) {
  if (!CFocusMark::IsPressKey(event)) return QWidget::keyPressEvent(event);
  event->accept();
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
  const QImage* value = m_nKind == kCheckBox && m_bChecked ? &m_down : &m_up;
  if (isEnabled()) {
    m_nState = value == &m_down ? kDown : kUp;
    ShowImage(value);
  } else {
    m_nState = kDisabled;
    ShowImage(m_disabled.isNull() ? value : &m_disabled);
  }
}

void CSkinButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  m_focusMark.FocusIn(event);
  update();
}

void CSkinButton::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  m_focusMark.FocusOut(event);
  update();
}
