#include "skindialog.h"

#include <QBitmap>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include "tooltipstyle.h"

CSkinDialog::CSkinDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::FramelessWindowHint) {
  CToolTipStyle::Install(kToolTipDelayMs);
  // The link areas are parts of the window's own picture: the window hears
  // of every move to show the hand over them.
  setMouseTracking(true);
}

bool CSkinDialog::SetTransparentColor(COLORREF key, bool enable) {
  m_bTransparent = enable;
  m_key = key;
  if (enable) {
    UpdateShape();
  } else {
    clearMask();
    update();
  }
  return true;
}

// The shape is taken from what the window itself paints (not its children),
// so it always matches the background bitmap in force. The whole window is
// painted, the parts the previous shape cut away included: after a skin
// change those may be the new background's face, or its holes.
void CSkinDialog::UpdateShape() {
  // Rendering delivers pending resize events, which would come back here.
  if (size().isEmpty() || m_bShaping) return;
  m_bShaping = true;
  QImage painting(size(), QImage::Format_RGB32);
  painting.fill(palette().window().color());
  render(&painting, QPoint(), QRegion(), RenderFlags(IgnoreMask));
  QRgb key = CSkinLayout::ToQColor(m_key).rgb();
  setMask(QBitmap::fromImage(painting.createMaskFromColor(key, Qt::MaskInColor)));
  m_bShaping = false;
}

void CSkinDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (m_bTransparent) UpdateShape();
}

bool CSkinDialog::SwallowDialogKeys(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F1: event->accept(); return true;
    default: return false;
  }
}

void CSkinDialog::mousePressEvent(QMouseEvent* event) {
  if (m_bDragByBody && event->button() == Qt::LeftButton) StartMove(event);
  QDialog::mousePressEvent(event);
}

// Without a window manager there is nobody to move the window for us, so the
// window follows the mouse itself until the button is released.
void CSkinDialog::StartMove(QMouseEvent* press) {
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  m_bMoving = true;
  m_moveOffset = press->globalPosition().toPoint() - pos();
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event) {
  if (m_bMoving && (event->buttons() & Qt::LeftButton))
    move(event->globalPosition().toPoint() - m_moveOffset);
  else
    ShowLinkCursor(OverLink(event->position().toPoint()));
  QDialog::mouseMoveEvent(event);
}

bool CSkinDialog::OverLink(const QPoint&) const { return false; }

void CSkinDialog::RefreshLinkCursor() {
  if (underMouse()) ShowLinkCursor(OverLink(mapFromGlobal(QCursor::pos())));
}

void CSkinDialog::ShowLinkCursor(bool overLink) {
  if (overLink == m_bOverLink) return;
  m_bOverLink = overLink;
  if (overLink)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_bMoving = false;
  QDialog::mouseReleaseEvent(event);
}
