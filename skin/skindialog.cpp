#include "skindialog.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>

#include "bitmaphelpers.h"
#include "globals.h"
#include "stringids.h"
#include "stringtable.h"
#include "tooltipstyle.h"

CSkinDialog::CSkinDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags | Qt::FramelessWindowHint) {
  CToolTipStyle::Install(kToolTipDelayMs);
  // A Wayland compositor takes no window shape, only an input region: the
  // holes are made see-through by the window's own alpha instead (the
  // background bitmap is painted with its key colour transparent).
  if (QGuiApplication::platformName().startsWith("wayland")) setAttribute(Qt::WA_TranslucentBackground);
  // The link areas are parts of the window's own picture: the window hears
  // of every move to show the hand over them.
  setMouseTracking(true);
}

void CSkinDialog::PlaceBeside(const QWidget* owner, const QSize& size, Side side) {
  QRect beside = owner ? owner->window()->frameGeometry() : QRect();
  int x = 0, y = 0;
  if (owner) x = side == kRightOfOwner ? beside.left() + beside.width() : beside.left() - size.width();
  ClampToScreen(x, beside.top(), &x, &y, size.width(), size.height());
  setFixedSize(size);
  move(x, y);
}

void CSkinDialog::KeepOnTop(bool onTop) {
  if (onTop == windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
  // A new flag makes a new native window, which starts hidden.
  bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (shown) show();
}

bool CSkinDialog::OpenOnBackground(const char* file, QWidget* owner, Side side) {
  int width = 0, height = 0;
  if (!GetBitmapFileSize(SkinFilePath(file), &width, &height)) {
    SayFilesMissing(owner, kCannotOpen);
    return false;
  }
  PlaceBeside(owner, QSize(width, height), side);
  SetTransparentColor(kKeyColor, true);
  return true;
}

bool CSkinDialog::EndOnEnter(QKeyEvent* event, int result) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  event->accept();
  done(result);
  return true;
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
  // A window that paints its holes transparent leaves them as the key here.
  QColor unpainted =
      testAttribute(Qt::WA_TranslucentBackground) ? CSkinLayout::ToQColor(m_key) : palette().window().color();
  painting.fill(unpainted);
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

void CSkinDialog::SayFilesMissing(QWidget* over, MissingFiles what) {
  g_strMessage = LoadResString(str::kFilesMissing);
  if (what == kCannotOpen)
    QMessageBox::critical(over, "Tobri", g_strMessage);
  else
    QMessageBox::warning(over, "Tobri", g_strMessage);
}
