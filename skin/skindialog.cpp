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

void CSkinDialog::PlaceBeside(const QWidget* owner, const QSize& size, ESide side) {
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

bool CSkinDialog::OpenOnBackground(const char* file, QWidget* owner, ESide side) {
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
  transparent_ = enable;
  key_ = key;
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
  if (size().isEmpty() || shaping_) return;
  shaping_ = true;
  QImage painting(size(), QImage::Format_RGB32);
  // A window that paints its holes transparent leaves them as the key here.
  QColor unpainted =
      testAttribute(Qt::WA_TranslucentBackground) ? CSkinLayout::ToQColor(key_) : palette().window().color();
  painting.fill(unpainted);
  render(&painting, QPoint(), QRegion(), RenderFlags(IgnoreMask));
  QRgb key = CSkinLayout::ToQColor(key_).rgb();
  setMask(QBitmap::fromImage(painting.createMaskFromColor(key, Qt::MaskInColor)));
  shaping_ = false;
}

void CSkinDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (transparent_) UpdateShape();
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
  if (dragByBody_ && event->button() == Qt::LeftButton) StartMove(event);
  QDialog::mousePressEvent(event);
}

// Without a window manager there is nobody to move the window for us, so the
// window follows the mouse itself until the button is released.
void CSkinDialog::StartMove(QMouseEvent* press) {
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  moving_ = true;
  moveOffset_ = press->globalPosition().toPoint() - pos();
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event) {
  if (moving_ && (event->buttons() & Qt::LeftButton))
    move(event->globalPosition().toPoint() - moveOffset_);
  else
    ShowLinkCursor(OverLink(event->position().toPoint()));
  QDialog::mouseMoveEvent(event);
}

bool CSkinDialog::OverLink(const QPoint&) const { return false; }

void CSkinDialog::RefreshLinkCursor() {
  if (underMouse()) ShowLinkCursor(OverLink(mapFromGlobal(QCursor::pos())));
}

void CSkinDialog::ShowLinkCursor(bool overLink) {
  if (overLink == overLink_) return;
  overLink_ = overLink;
  if (overLink)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) moving_ = false;
  QDialog::mouseReleaseEvent(event);
}

void CSkinDialog::SayFilesMissing(QWidget* over, EMissingFiles what) {
  g_strMessage = LoadResString(str::kFilesMissing);
  if (what == kCannotOpen)
    QMessageBox::critical(over, "Tobri", g_strMessage);
  else
    QMessageBox::warning(over, "Tobri", g_strMessage);
}
