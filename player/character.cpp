#include "character.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <random>
#include <vector>

#include "activitylog.h"
#include "bitmaphelpers.h"
#include "cipra.h"
#include "globals.h"
#include "linkarea.h"
#include "maindlg.h"
#include "postpage.h"
#include "programmedata.h"
#include "resourceids.h"
#include "skinbitmap.h"
#include "skindialog.h"
#include "skinlayout.h"
#include "skinplacer.h"
#include "stringids.h"
#include "stringtable.h"
#include "windowtimers.h"

namespace {

// Times come from the event file and the skin. A negative one (the on time
// before any event file is -1, all bits set) is longer than any timer
// runs: that phase never ends, which keeps the character on. Shorter ones
// than the timers' shortest period get that period.
int TimerPeriod(int ms) { return ms < 0 ? -1 : std::max(ms, CCharacter::kMinPeriodMs); }

CCharacter::Random DefaultRandom() {
  auto engine = std::make_shared<std::minstd_rand>(std::random_device{}());
  return [engine] { return std::uniform_int_distribution<int>(0, CCharacter::kRandomMax)(*engine); };
}

}  // namespace

CCharacter::CCharacter(CSkinDialog* window)
    : QObject(window),
      window_(window),
      link_(new CLinkArea(LoadResString(str::kCharacterPage), window)),
      timers_(new CWindowTimers(this, [this](int id) { OnTimer(id); })),
      random_(DefaultRandom()),
      sound_(IDR_WAVE_CLICK) {
  connect(link_, &CLinkArea::Activated, this, [this] {
    if (on_ && !g_strCharLink.empty()) Click();
  });
}

uint8_t& CCharacter::FrameCounter() {
  static uint8_t counter = 0;
  return counter;
}

void CCharacter::BeforeSkin() {
  for (int id : {kPopTimer1, kPopTimer2, kFrameTimer}) timers_->Kill(id);
  for (TPop& pop : pops_) pop.image = QImage();
  frameNumber_ = 0;
  link_->hide();
}

void CCharacter::ApplySkin(const std::string& skin) {
  skin_ = skin;
  // Both areas are cut to the window: what lies beyond is never seen.
  area_ = CSkinPlacer::Area("[MAIN_TOBRI]", window_);
  animation_ = QRect();
  int g[6] = {};
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[MAIN_TOBRI_G]", g, 6)) {
    // Only the low 8 bits of the count are read; with none of them set
    // there are no frames to count through, and no animation.
    frames_ = g[4] & 0xFF;
    if (frames_ && g[2] > 0 && g[3] > 0) animation_ = QRect(g[0], g[1], g[2], g[3]) & window_->rect();
  }
  ReadBitmaps();
  if (!area_.isEmpty()) {
    timers_->Set(kPopTimer1, kPop1Ms);
    timers_->Set(kPopTimer2, kPop2Ms);
  }
  if (!animation_.isEmpty() && TimerPeriod(g[5]) > 0) timers_->Set(kFrameTimer, TimerPeriod(g[5]));
  ShowLink();
}

// The figures with their key colour made transparent, the frames cut to the
// animation's area.
void CCharacter::ReadBitmaps() {
  figures_ = {KeyedImage(CSkinBitmap::Read(Path("/tobri_small.bmp")), kKeyColor),
              KeyedImage(CSkinBitmap::Read(Path("/tobri_big.bmp")), kKeyColor)};
  frameImages_.clear();
  if (animation_.isEmpty()) return;
  for (int number = 1; number <= frames_; ++number) {
    QImage frame = CSkinBitmap::Read(Path(QString::asprintf("/main_tobriG_%.2d.bmp", number).toStdString()));
    frameImages_.push_back(frame.copy(QRect(QPoint(), animation_.size()).intersected(frame.rect())));
  }
}

void CCharacter::Halt() {
  timers_->KillAll();
  link_->hide();
}

void CCharacter::OnProgramInfo() {
  if (!area_.isEmpty() && g_anCharTime[0]) timers_->Set(kOnOffTimer, kFirstSwitchMs);
  ShowLink();
}

// The area keeps its place while hidden, so that Tab finds it in its
// place among the window's controls when it shows.
void CCharacter::ShowLink() {
  link_->setGeometry(area_);
  link_->setVisible(on_ && !g_strCharLink.empty() && !area_.isEmpty());
}

void CCharacter::OnTimer(int id) {
  switch (id) {
    case kPopTimer1:
    case kPopTimer2: PopStep(PopOf(id)); break;
    case kOnOffTimer: Switch(); break;
    case kSoundTimer:
      timers_->Kill(id);
      sound_.Play();
      break;
    case kFrameTimer: FrameStep(); break;
    default: break;
  }
}

QString CCharacter::Path(const std::string& file) const { return CSkinPlacer(skin_).Path(file); }

void CCharacter::Switch() {
  timers_->Kill(kOnOffTimer);
  on_ = !on_;
  int period = TimerPeriod(on_ ? g_anCharTime[1] : g_anCharTime[2]);
  if (period > 0) timers_->Set(kOnOffTimer, period);
  ShowLink();
  window_->RefreshLinkCursor();
}

// The new image may reach past the area's right and bottom edges: only its
// top-left corner is placed inside.
void CCharacter::PopStep(TPop& pop) {
  if (g_bSkinChanging) return;
  // The step erases with the skin's background; without one it does nothing.
  if (!QFile::exists(Path("/main_bg.bmp"))) return;
  Erase(pop);
  if (on_) {
    const QImage& image = figures_[random_() % 2 == 0 ? 0 : 1];
    if (image.isNull()) return;
    int r1 = random_(), r2 = random_();
    pop.at = QPoint(area_.left() + r1 * area_.width() / kRandomMax, area_.top() + r2 * area_.height() / kRandomMax);
    pop.image = image;
    last_ = pop.Rect();
    newest_ = static_cast<int>(&pop - pops_.data());
    window_->update(last_);
  }
  window_->RefreshLinkCursor();
}

void CCharacter::Erase(TPop& pop) {
  QRect old = pop.Rect();
  pop.image = QImage();
  if (!old.isEmpty()) window_->update(old);
}

// A missing frame leaves the one before in place.
void CCharacter::FrameStep() {
  if (g_bSkinChanging || animation_.isEmpty()) return;
  int number = FrameCounter()++ % frames_ + 1;
  if (frameImages_[number - 1].isNull()) return;
  frameNumber_ = number;
  window_->update(animation_);
}

void CCharacter::Paint(QPainter& painter) const {
  if (frameNumber_) painter.drawImage(animation_.topLeft(), frameImages_[frameNumber_ - 1]);
  for (const TPop* pop : {&pops_[1 - newest_], &pops_[newest_]})
    if (!pop->image.isNull()) painter.drawImage(pop->at, pop->image);
}

QRect CCharacter::Shown(int timerId) const { return pops_[timerId == kPopTimer1 ? 0 : 1].Rect(); }

bool CCharacter::OverFigure(const QPoint& point) const {
  return on_ && !g_strCharLink.empty() && last_.contains(point);
}

// The click area stays where the image was drawn last, even while the
// character is off and that image has been erased.
bool CCharacter::Press(const QPoint& point) {
  if (area_.isEmpty() || g_strCharLink.empty() || !last_.contains(point)) return false;
  Click();
  return true;
}

void CCharacter::Click() {
  timers_->Set(kSoundTimer, kSoundDelayMs);
  CPostPage::Open(g_strCharLink, ClickBody(g_strUserId));
}

std::string CCharacter::ClickBody(const std::string& id) {
  std::vector<char> encoded(CCipra::BufferSize(id.size()), '\0');
  CCipra::Encode(id.c_str(), encoded.data());
  std::string src, ni, ei;
  CActivityLog::UrlEncode("app", src, 1);
  CActivityLog::UrlEncode(id.c_str(), ni, 0);
  CActivityLog::UrlEncode(encoded.data(), ei, 1);
  return "src=" + src + "&ni=" + ni + "&ei=" + ei;
}
