#include "scrollline.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "linkhandler.h"
#include "skinaccessible.h"
#include "windowtimers.h"
#include "x11scroller.h"

CScrollLine::CScrollLine(int id, QWidget* parent)
    : QWidget(parent),
      id_(id),
      timers_(new CWindowTimers(
          this,
          [this](int timer) {
  if (timer == kTimerId) OnTick();
          })),
scroller_(CX11Scroller::Make(this)) {
  QColor face = palette().button().color();
  backColor_ = CSkinLayout::MakeColor(face.red(), face.green(), face.blue());
  InstallSkinAccessibility();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
  setMouseTracking(true);
  MakeFonts();
}

CScrollLine::~CScrollLine() { timers_->KillAll(); }

void CScrollLine::MakeFonts() {
  normalFont_ = font();
  linkFont_ = font();
  linkFont_.setUnderline(true);
}

void CScrollLine::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) MakeFonts();
}

// The size is known from setGeometry on, even before the first resize event
// of a hidden control; the pictures follow the line's height.
void CScrollLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (auto& item : items_)
    if (item->width > 0) Prerender(item.get());
  UpdateTimer();
}

void CScrollLine::SetBkColor(COLORREF color) {
  backColor_ = color;
  for (auto& item : items_)
    if (item->width > 0) Prerender(item.get());
}

bool CScrollLine::AddItem(const QString& text, const QString& link) {
  auto item = std::make_unique<CScrollItem>();
  item->text = text.left(kMaxTextLength);
  item->link = link;
  items_.push_back(std::move(item));
  lastText_ = text;
  lastLink_ = link;
  return true;
}

void CScrollLine::Clear() {
  items_.clear();
  visible_.clear();
  hovered_ = -1;
  update();
}

bool CScrollLine::Start(bool reset) {
  if (items_.empty()) return false;
  if (reset) {
    QFontMetrics metrics(normalFont_);
    for (auto& item : items_) {
      item->width = metrics.horizontalAdvance(item->text);
      item->height = metrics.height();
      item->positions.clear();
      Prerender(item.get());
    }
    visible_.assign(1, 0);
    items_[0]->positions.push_back(InnerRect().x() + InnerRect().width());
    update();
    if (QAccessible::isActive()) {
      QAccessibleEvent event(this, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&event);
    }
  }
  started_ = true;
  UpdateTimer();
  return true;
}

void CScrollLine::UpdateTimer() {
  if (started_ && onScreen_ && !hovering_ && !ShowsFocusMark() && HasRoom()) {
    timers_->Set(kTimerId, interval_);
    return;
  }
  timers_->Kill(kTimerId);
  // Steps on the X server left Qt's copy of the line behind; a standing
  // line must be right there too, since an expose flushes from it.
  if (steppedOnServer_) update();
  steppedOnServer_ = false;
}

// A hidden line, or one whose window is hidden or minimised, keeps its place
// and goes on from there when it is seen again.
void CScrollLine::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  onScreen_ = true;
  UpdateTimer();
}

void CScrollLine::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  onScreen_ = false;
  UpdateTimer();
}

void CScrollLine::GetLastItem(QString* text, QString* link) const {
  if (text) *text = lastText_;
  if (link) *link = lastLink_;
}

int CScrollLine::CurrentItem() const {
  if (!visible_.empty()) return visible_.front();
  return items_.empty() ? -1 : 0;
}

QString CScrollLine::CurrentText() const {
  int item = CurrentItem();
  return item < 0 ? QString() : items_[item]->text;
}

QString CScrollLine::CurrentLink() const {
  int item = CurrentItem();
  return item < 0 ? QString() : items_[item]->link;
}

void CScrollLine::OpenCurrentLink() {
  const QString link = CurrentLink();
  if (!link.isEmpty() && linkHandler_) linkHandler_->OpenLink(this, link);
}

bool CScrollLine::IsScrolling() const { return timers_->IsActive(kTimerId); }

int CScrollLine::TickInterval() const { return timers_->Interval(kTimerId); }

// The k-th copy of the line that shows item i uses the j-th position of item
// i, j counting the earlier copies of the same item.
std::vector<CScrollLine::TCopy> CScrollLine::Copies() const {
  std::vector<TCopy> copies;
  std::vector<size_t> used(items_.size(), 0);
  for (int item : visible_) {
    const auto& positions = items_[item]->positions;
    if (used[item] < positions.size()) copies.push_back({item, positions[used[item]++]});
  }
  return copies;
}

std::vector<int> CScrollLine::CopyPositions() const {
  std::vector<int> positions;
  for (const TCopy& copy : Copies()) positions.push_back(copy.position);
  return positions;
}

QRect CScrollLine::CopyRect(const TCopy& copy) const {
  return QRect(copy.position, InnerRect().y(), items_[copy.item]->width, InnerRect().height());
}

void CScrollLine::OnTick() {
  if (visible_.empty() || !HasRoom()) return;
  for (auto& item : items_)
    for (int& position : item->positions) --position;
  // Everything on the line moves one pixel: the window system shifts the
  // pixels already drawn, and only the column uncovered at the right edge is
  // painted afresh.
  if (!StepOnServer()) {
    scroll(-1, 0, InnerRect());
    repaint(QRect(InnerRect().right(), InnerRect().top(), 1, InnerRect().height()));
  }

  CScrollItem* first = items_[visible_.front()].get();
  if (!first->positions.empty() && first->positions.front() + first->width <= InnerRect().x()) {
    first->positions.erase(first->positions.begin());
    visible_.erase(visible_.begin());
  }
  if (visible_.empty()) return;
  const CScrollItem* last = items_[visible_.back()].get();
  int right = InnerRect().x() + InnerRect().width();
  if (!last->positions.empty() && last->positions.back() + last->width + kGap < right) {
    int next = (visible_.back() + 1) % static_cast<int>(items_.size());
    items_[next]->positions.push_back(right);
    visible_.push_back(next);
  }
}

void CScrollLine::DrawText(QPainter& painter, const CScrollItem& item, const QRect& box, bool hovered) const {
  bool link = !item.link.isEmpty();
  painter.setFont(hovered ? linkFont_ : normalFont_);
  painter.setPen(CSkinLayout::ToQColor(hovered ? hoverColor_ : link ? kLinkColor : kTextColor));
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, item.text);
}

// A tick paints one column; copying it from a picture drawn once is far
// cheaper than laying the text out again thirty times a second.
void CScrollLine::Prerender(CScrollItem* item) const {
  if (!HasRoom()) {
    item->picture = QImage();
    return;
  }
  item->picture = QImage(std::max(item->width, 1), InnerRect().height(), QImage::Format_RGB32);
  item->picture.fill(CSkinLayout::ToQColor(backColor_));
  QPainter painter(&item->picture);
  DrawText(painter, *item, item->picture.rect(), false);
}

void CScrollLine::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  PaintLine(painter, event->rect());
  if (ShowsFocusMark()) {
    painter.setClipping(false);
    CFocusMark::Draw(painter, rect());
  }
  // What Qt shows now is newer than the picture on the X server.
  if (scroller_) scroller_->Invalidate();
}

void CScrollLine::PaintLine(QPainter& painter, const QRect& area) const {
  painter.fillRect(area, CSkinLayout::ToQColor(backColor_));
  painter.setClipRect(InnerRect());
  for (const TCopy& copy : Copies()) {
    const CScrollItem& item = *items_[copy.item];
    QRect box = CopyRect(copy);
    if (!box.intersects(area)) continue;
    bool marked = (hovering_ && copy.item == hovered_) || (ShowsFocusMark() && copy.item == CurrentItem());
    if (marked && !item.link.isEmpty())
      DrawText(painter, item, box, true);
    else
      painter.drawImage(box.topLeft(), item.picture);
  }
}

// One step on the X server, or the picture of the whole line loaded there
// when it has none (a paint or a move since); false where the server cannot
// scroll for us.
bool CScrollLine::StepOnServer() {
  if (!scroller_) return false;
  const QRect strip = InnerRect();
  if (scroller_->Loaded(strip)) {
    scroller_->Step(Column(strip));
  } else {
    QImage picture(strip.size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.translate(-strip.topLeft());
    PaintLine(painter, strip);
    painter.end();
    if (!scroller_->Load(picture, strip)) return false;
  }
  steppedOnServer_ = true;
  return true;
}

// The pixels of the line's rightmost inner column as a paint would draw them.
QImage CScrollLine::Column(const QRect& strip) const {
  QImage column(1, strip.height(), QImage::Format_RGB32);
  column.fill(CSkinLayout::ToQColor(backColor_));
  const int x = strip.right();
  for (const TCopy& copy : Copies()) {
    const QImage& picture = items_[copy.item]->picture;
    if (x < copy.position || x >= copy.position + items_[copy.item]->width) continue;
    const int rows = std::min(picture.height(), strip.height());
    for (int y = 0; y < rows; ++y) reinterpret_cast<QRgb*>(column.scanLine(y))[0] = picture.pixel(x - copy.position, y);
  }
  return column;
}

// The text boxes are centred on the inner height but measured from the
// control's top, as the line has always hit-tested them.
int CScrollLine::HitTest(const QPoint& point) const {
  int right = InnerRect().x() + InnerRect().width();
  for (const TCopy& copy : Copies()) {
    const CScrollItem& item = *items_[copy.item];
    int left = std::max(copy.position, InnerRect().x());
    int top = (InnerRect().height() - item.height) / 2;
    QRect box(QPoint(left, top), QPoint(std::min(copy.position + item.width, right) - 1, top + item.height - 1));
    if (box.contains(point)) return copy.item;
  }
  return -1;
}

void CScrollLine::BeginHover(int item) {
  hovering_ = true;
  UpdateTimer();
  if (items_[item]->link.isEmpty()) return;
  setCursor(Qt::PointingHandCursor);
  update(InnerRect());
}

void CScrollLine::EndHover() {
  hovering_ = false;
  unsetCursor();
  update(InnerRect());
  UpdateTimer();
}

void CScrollLine::mouseMoveEvent(QMouseEvent* event) {
  int hit = HitTest(event->position().toPoint());
  hovered_ = hit;
  if (hovering_ && hit < 0)
    EndHover();
  else if (!hovering_ && hit >= 0)
    BeginHover(hit);
}

void CScrollLine::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (hovering_) EndHover();
}

void CScrollLine::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  if (!hovering_ || hovered_ < 0) return;
  const QString& link = items_[hovered_]->link;
  if (!link.isEmpty() && linkHandler_) linkHandler_->OpenLink(this, link);
}

void CScrollLine::keyPressEvent(QKeyEvent* event) {
  if (!CFocusMark::IsPressKey(event)) return QWidget::keyPressEvent(event);
  event->accept();
  if (!event->isAutoRepeat()) OpenCurrentLink();
}

// The line stands still while it has the focus, so that what is read or
// opened is what stays in view.
void CScrollLine::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  UpdateTimer();
}

void CScrollLine::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  UpdateTimer();
}
