#include "skinslider.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "bitmaphelpers.h"
#include "messageevent.h"
#include "messages.h"
#include "skinaccessible.h"
#include "skinbitmap.h"

namespace {

// Where the channel picture has been blackened by its mask, the old drawing
// code painted the parent's own pixels into the image, so that drawing one
// image through the other image's mask shows no black seams.
void ReplaceBlackByParent(QImage* image, const QImage& parentPicture) {
  for (int y = 0; y < image->height() && y < parentPicture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
    auto* parent = reinterpret_cast<const QRgb*>(parentPicture.constScanLine(y));
    for (int x = 0; x < image->width() && x < parentPicture.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0) line[x] = parent[x];
  }
}

}  // namespace

CSkinSlider::CSkinSlider(int id, QWidget* parent) : QWidget(parent), m_nId(id) {
  InstallSkinAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

bool CSkinSlider::LoadLayer(const QString& file, bool transparent, COLORREF key, int keyX, int keyY, TLayer* layer) {
  *layer = TLayer();
  QImage image = CSkinBitmap::Read(file);
  if (image.isNull()) return false;
  layer->image = image.convertToFormat(QImage::Format_RGB32);
  if (transparent) CreateMaskBitmap(&layer->image, &layer->mask, key, keyX, keyY);
  return true;
}

bool CSkinSlider::SetBitmapChannel(const QString& channel, const QString& activeChannel, bool transparent, COLORREF key,
                                   int keyX, int keyY) {
  if (channel.isEmpty()) {
    m_bHasChannel = m_bHasActiveChannel = false;
    m_channel = m_activeChannel = TLayer();
    return true;
  }
  if (!LoadLayer(channel, transparent, key, keyX, keyY, &m_channel)) return false;
  m_bHasActiveChannel =
      !activeChannel.isEmpty() && LoadLayer(activeChannel, transparent, key, keyX, keyY, &m_activeChannel);
  m_nWidth = m_channel.image.width();
  m_nHeight = m_channel.image.height();
  resize(m_nWidth, m_nHeight);
  m_bChannelTransparent = transparent;
  m_bHasChannel = true;
  return true;
}

bool CSkinSlider::SetBitmapThumb(const QString& thumb, const QString& activeThumb, bool transparent, COLORREF key,
                                 int keyX, int keyY) {
  if (thumb.isEmpty()) {
    m_bHasThumb = m_bHasActiveThumb = false;
    m_thumb = m_activeThumb = TLayer();
    return true;
  }
  if (!LoadLayer(thumb, transparent, key, keyX, keyY, &m_thumb)) return false;
  m_bHasActiveThumb = !activeThumb.isEmpty() && LoadLayer(activeThumb, transparent, key, keyX, keyY, &m_activeThumb);
  m_nThumbWidth = m_thumb.image.width();
  m_nThumbHeight = m_thumb.image.height();
  if (!m_bHasChannel) {
    m_nWidth = width();
    m_nHeight = height();
  }
  m_bThumbTransparent = transparent;
  m_bHasThumb = true;
  return true;
}

void CSkinSlider::SetRangeMin(int value, bool redraw) {
  m_nMin = value;
  if (redraw) update();
}

void CSkinSlider::SetRangeMax(int value, bool redraw) {
  m_nMax = value;
  if (redraw) update();
}

void CSkinSlider::SetRange(int min, int max, bool redraw) {
  SetRangeMin(min, false);
  SetRangeMax(max, redraw);
}

void CSkinSlider::SetPos(int value) {
  const int before = m_nPos;
  m_nPos = value;
  if (m_nPos > m_nMax) m_nPos = m_nMax;
  if (m_nPos < m_nMin) m_nPos = m_nMin;
  update();
  if (m_nPos != before && QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, m_nPos);
    QAccessible::updateAccessibility(&event);
  }
}

void CSkinSlider::MoveTo(int pos) {
  SetPos(pos);
  Notify(WM_SKINSLIDER_MOVED);
}

void CSkinSlider::PlaceAt(int x, int y, bool show) {
  move(x, y);
  raise();
  setVisible(show);
}

int CSkinSlider::CentreOf(int pos) const {
  if (m_nMax == m_nMin) return m_nThumbWidth / 2;
  double share = static_cast<double>(pos - m_nMin) / (m_nMax - m_nMin);
  return m_nThumbWidth / 2 + static_cast<int>(std::trunc(share * (m_nWidth - m_nThumbWidth)));
}

int CSkinSlider::PositionOf(int centre) const {
  if (m_nWidth == m_nThumbWidth) return m_nMin;
  double share = static_cast<double>(centre - m_nThumbWidth / 2) / (m_nWidth - m_nThumbWidth);
  return static_cast<int>(std::trunc(share * (m_nMax - m_nMin) + m_nMin));
}

// What the parent window itself paints beneath the slider.
QImage CSkinSlider::ParentPicture() const {
  QImage picture(size(), QImage::Format_RGB32);
  picture.fill(palette().window().color());
  if (QWidget* parent = parentWidget()) parent->render(&picture, QPoint(), QRegion(geometry()), RenderFlags());
  return picture;
}

// Every paint composes the whole picture afresh from the parent's picture,
// the channel and the thumb, so nothing of an earlier thumb place needs to
// be covered up: a piece kept from an earlier paint would only bring back
// the channel as it was before the move.
void CSkinSlider::paintEvent(QPaintEvent*) {
  QImage picture(size(), QImage::Format_RGB32);
  QImage parentPicture;
  if (m_bChannelTransparent) {
    parentPicture = ParentPicture();
    picture = parentPicture;
  } else {
    picture.fill(palette().window().color());
  }
  int centre = CentreOf(m_nPos);
  {
    QPainter painter(&picture);
    if (m_bHasChannel) DrawChannel(painter, parentPicture, centre);
    if (m_bHasThumb && isEnabled()) DrawThumb(painter, centre);
    if (m_focusMark.Shows(this)) CFocusMark::Draw(painter, picture.rect());
  }
  QPainter(this).drawImage(0, 0, picture);
}

void CSkinSlider::DrawChannel(QPainter& painter, const QImage& parentPicture, int centre) {
  bool transparent = m_bChannelTransparent;
  if (!m_bHasActiveChannel || !isEnabled()) {
    DrawMasked(painter, 0, 0, m_nWidth, m_nHeight, m_channel.image, 0, 0, m_channel.mask, transparent);
    return;
  }
  if (transparent) ReplaceBlackByParent(&m_channel.image, parentPicture);
  DrawMasked(painter, centre, 0, m_nWidth - centre, m_nHeight, m_channel.image, centre, 0, m_activeChannel.mask,
             transparent);
  if (transparent) ReplaceBlackByParent(&m_activeChannel.image, parentPicture);
  DrawMasked(painter, 0, 0, centre, m_nHeight, m_activeChannel.image, 0, 0, m_channel.mask, transparent);
}

void CSkinSlider::DrawThumb(QPainter& painter, int centre) {
  const QImage& image = m_bHasActiveThumb && m_bDragging ? m_activeThumb.image : m_thumb.image;
  int left = centre - m_nThumbWidth / 2;
  DrawMasked(painter, left, 0, m_nThumbWidth, m_nThumbHeight, image, 0, 0, m_thumb.mask, m_bThumbTransparent);
}

void CSkinSlider::Notify(int message) { PostMessage(parentWidget(), message, m_nId, m_nPos); }

void CSkinSlider::DragTo(int x) {
  int centre = x - m_nGrabOffset;
  if (centre < m_nThumbWidth / 2) centre = m_nThumbWidth / 2;
  if (centre > m_nWidth - m_nThumbWidth / 2) centre = m_nWidth - m_nThumbWidth / 2;
  if (CentreOf(m_nPos) == centre) return;
  SetPos(PositionOf(centre));
  Notify(WM_SKINSLIDER_MOVING);
}

void CSkinSlider::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  setFocus(Qt::MouseFocusReason);
  m_bDragging = true;
  int x = event->position().toPoint().x();
  int offset = x - CentreOf(m_nPos);
  m_nGrabOffset = std::abs(offset) <= m_nThumbWidth / 2 ? offset : 0;
  DragTo(x);
  update();
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (m_bDragging && isEnabled()) DragTo(event->position().toPoint().x());
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  m_bDragging = false;
  update();
  Notify(WM_SKINSLIDER_MOVED);
}

void CSkinSlider::keyPressEvent(QKeyEvent* event) {
  int pos = m_nPos;
  switch (event->key()) {
    case Qt::Key_PageUp: pos -= m_nPage; break;
    case Qt::Key_PageDown: pos += m_nPage; break;
    case Qt::Key_End: pos = m_nMax; break;
    case Qt::Key_Home: pos = m_nMin; break;
    case Qt::Key_Left:
    case Qt::Key_Up: pos -= 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: pos += 1; break;
    default: QWidget::keyPressEvent(event); return;
  }
  MoveTo(pos);
}

void CSkinSlider::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  m_focusMark.FocusIn(event);
  update();
}

void CSkinSlider::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  m_focusMark.FocusOut(event);
  update();
}

void CSkinSlider::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}
