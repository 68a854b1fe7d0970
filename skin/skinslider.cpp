/*
 * Draws a slider from skin bitmaps: a channel and a thumb, each with an optional pressed picture
 * and a mask cut by the key colour. The position pos_ is clamped to min_..max_. CentreOf and
 * PositionOf map it to and from the thumb's centre in pixels. Every paint composes the parent's
 * picture, the channel split at that centre and the thumb into one image. Drags and keys change
 * the position and post moving or moved messages with id_ and pos_ to the parent.
 */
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
  // Only the overlap of the two images is touched. A pixel whose RGB bits are all zero takes the
  // parent's pixel; alpha bits are ignored.
  for (int y = 0; y < image->height() && y < parentPicture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
    auto* parent = reinterpret_cast<const QRgb*>(parentPicture.constScanLine(y));
    for (int x = 0; x < image->width() && x < parentPicture.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0) line[x] = parent[x];
  }
}

}  // namespace

CSkinSlider::CSkinSlider(int id, QWidget* parent) : QWidget(parent), id_(id) {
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
    // An empty path clears both channel layers and still counts as success.
    hasChannel_ = hasActiveChannel_ = false;
    channel_ = activeChannel_ = TLayer();
    return true;
  }
  if (!LoadLayer(channel, transparent, key, keyX, keyY, &channel_)) return false;
  // A missing or unreadable active picture is no failure: DrawChannel then draws the plain channel
  // across the whole width.
  hasActiveChannel_ =
      !activeChannel.isEmpty() && LoadLayer(activeChannel, transparent, key, keyX, keyY, &activeChannel_);
  width_ = channel_.image.width();
  height_ = channel_.image.height();
  // The slider takes the channel's size; the thumb moves inside that width.
  resize(width_, height_);
  channelTransparent_ = transparent;
  hasChannel_ = true;
  return true;
}

bool CSkinSlider::SetBitmapThumb(const QString& thumb, const QString& activeThumb, bool transparent, COLORREF key,
                                 int keyX, int keyY) {
  if (thumb.isEmpty()) {
    hasThumb_ = hasActiveThumb_ = false;
    thumb_ = activeThumb_ = TLayer();
    return true;
  }
  if (!LoadLayer(thumb, transparent, key, keyX, keyY, &thumb_)) return false;
  hasActiveThumb_ = !activeThumb.isEmpty() && LoadLayer(activeThumb, transparent, key, keyX, keyY, &activeThumb_);
  thumbWidth_ = thumb_.image.width();
  thumbHeight_ = thumb_.image.height();
  // Without a channel, the width the thumb moves in is the widget's current size.
  if (!hasChannel_) {
    width_ = width();
    height_ = height();
  }
  thumbTransparent_ = transparent;
  hasThumb_ = true;
  return true;
}

void CSkinSlider::SetRangeMin(int value, bool redraw) {
  min_ = value;
  if (redraw) update();
}

void CSkinSlider::SetRangeMax(int value, bool redraw) {
  max_ = value;
  if (redraw) update();
}

void CSkinSlider::SetRange(int min, int max, bool redraw) {
  SetRangeMin(min, false);
  SetRangeMax(max, redraw);
}

void CSkinSlider::SetPos(int value) {
  const int before = pos_;
  pos_ = value;
  // Max is checked before min, so with min_ greater than max_ the result is min_; for example, a
  // range of 10..5 and a value of 7 gives 5, then 10.
  if (pos_ > max_) pos_ = max_;
  if (pos_ < min_) pos_ = min_;
  update();
  // Screen readers hear only of a real change, not of a clamped value that stayed the same.
  if (pos_ != before && QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, pos_);
    QAccessible::updateAccessibility(&event);
  }
}

void CSkinSlider::MoveTo(int pos) {
  SetPos(pos);
  // Keys come through here, so each step posts a final moved message rather than a moving one.
  Notify(WM_SKINSLIDER_MOVED);
}

void CSkinSlider::PlaceAt(int x, int y, bool show) {
  move(x, y);
  raise();
  setVisible(show);
}

int CSkinSlider::CentreOf(int pos) const {
  // An empty range would divide by zero, so the thumb then sits at the left end.
  if (max_ == min_) return thumbWidth_ / 2;
  double share = static_cast<double>(pos - min_) / (max_ - min_);
  // For example, with a thumb 10 wide, a width of 110, a range of 0..100 and pos 50, the centre is
  // 5 + trunc(0.5 * 100) = 55.
  return thumbWidth_ / 2 + static_cast<int>(std::trunc(share * (width_ - thumbWidth_)));
}

int CSkinSlider::PositionOf(int centre) const {
  // A thumb as wide as the slider has no travel, and this avoids a division by zero.
  if (width_ == thumbWidth_) return min_;
  double share = static_cast<double>(centre - thumbWidth_ / 2) / (width_ - thumbWidth_);
  // This inverts CentreOf; for example, centre 55 gives trunc(50 / 100 * 100 + 0) = 50.
  return static_cast<int>(std::trunc(share * (max_ - min_) + min_));
}

// What the parent window itself paints beneath the slider.
QImage CSkinSlider::ParentPicture() const {
  // Areas the parent leaves unpainted show the palette colour. The slider's rectangle of the
  // parent lands at the picture's origin.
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
  // Only a transparent channel shows the parent through its holes; otherwise the palette colour is
  // the base.
  if (channelTransparent_) {
    parentPicture = ParentPicture();
    picture = parentPicture;
  } else {
    picture.fill(palette().window().color());
  }
  int centre = CentreOf(pos_);
  {
    QPainter painter(&picture);
    if (hasChannel_) DrawChannel(painter, parentPicture, centre);
    // A disabled slider draws no thumb, and changeEvent repaints when that changes.
    if (hasThumb_ && isEnabled()) DrawThumb(painter, centre);
    if (focusMark_.Shows()) CFocusMark::Draw(painter, picture.rect());
  }
  // The finished picture covers the widget in one draw, as WA_OpaquePaintEvent promises.
  QPainter(this).drawImage(0, 0, picture);
}

void CSkinSlider::DrawChannel(QPainter& painter, const QImage& parentPicture, int centre) {
  bool transparent = channelTransparent_;
  // A slider that is disabled, or has no active picture, shows the plain channel throughout.
  if (!hasActiveChannel_ || !isEnabled()) {
    DrawMasked(painter, 0, 0, width_, height_, channel_.image, 0, 0, channel_.mask, transparent);
    return;
  }
  // Right of the thumb's centre the plain channel is drawn through the active mask, and left of it
  // the active picture through the plain mask. The black each image has under its mask is first
  // replaced by the parent's pixels.
  if (transparent) ReplaceBlackByParent(&channel_.image, parentPicture);
  DrawMasked(painter, centre, 0, width_ - centre, height_, channel_.image, centre, 0, activeChannel_.mask, transparent);
  if (transparent) ReplaceBlackByParent(&activeChannel_.image, parentPicture);
  DrawMasked(painter, 0, 0, centre, height_, activeChannel_.image, 0, 0, channel_.mask, transparent);
}

void CSkinSlider::DrawThumb(QPainter& painter, int centre) {
  // The pressed thumb shows only while dragging, but the plain thumb's mask always cuts it.
  const QImage& image = hasActiveThumb_ && dragging_ ? activeThumb_.image : thumb_.image;
  int left = centre - thumbWidth_ / 2;
  DrawMasked(painter, left, 0, thumbWidth_, thumbHeight_, image, 0, 0, thumb_.mask, thumbTransparent_);
}

void CSkinSlider::Notify(int message) { PostMessage(parentWidget(), message, id_, pos_); }

void CSkinSlider::DragTo(int x) {
  // Subtracting grabOffset_ keeps the grabbed point of the thumb under the mouse.
  int centre = x - grabOffset_;
  // The centre is clamped so the whole thumb stays inside; for example, with a thumb 10 wide and a
  // width of 110, the centre stays within 5..105.
  if (centre < thumbWidth_ / 2) centre = thumbWidth_ / 2;
  if (centre > width_ - thumbWidth_ / 2) centre = width_ - thumbWidth_ / 2;
  // An unchanged centre posts no moving message.
  if (CentreOf(pos_) == centre) return;
  SetPos(PositionOf(centre));
  Notify(WM_SKINSLIDER_MOVING);
}

void CSkinSlider::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  int x = event->position().toPoint().x();
  int offset = x - CentreOf(pos_);
  // A press on the thumb keeps its offset from the centre, so the thumb does not jump. A press
  // elsewhere makes the centre jump to the mouse; for example, with a thumb 10 wide, a press 3
  // right of the centre keeps 3, and a press 20 away gives 0.
  grabOffset_ = std::abs(offset) <= thumbWidth_ / 2 ? offset : 0;
  DragTo(x);
  update();
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (dragging_ && isEnabled()) DragTo(event->position().toPoint().x());
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  dragging_ = false;
  update();
  // Every left release while enabled posts moved with the final position.
  Notify(WM_SKINSLIDER_MOVED);
}

void CSkinSlider::keyPressEvent(QKeyEvent* event) {
  int pos = pos_;
  switch (event->key()) {
    // Page Up, Left and Up lower the position; the opposite keys raise it. MoveTo clamps any step
    // that passes the range.
    case Qt::Key_PageUp: pos -= page_; break;
    case Qt::Key_PageDown: pos += page_; break;
    case Qt::Key_End: pos = max_; break;
    case Qt::Key_Home: pos = min_; break;
    case Qt::Key_Left:
    case Qt::Key_Up: pos -= 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: pos += 1; break;
    // Other keys go to QWidget, so they can reach the parent.
    default: QWidget::keyPressEvent(event); return;
  }
  MoveTo(pos);
}

void CSkinSlider::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A change of enabled state repaints, so the thumb and the split channel appear or go.
  if (event->type() == QEvent::EnabledChange) update();
}
