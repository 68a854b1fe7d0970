#pragma once
// The main window's character, in the two forms a skin may give it.
//
// The popping character shows up at random places of the skin's area
// [MAIN_TOBRI] (x, y, w, h) while an event runs, small or big as chance
// has it. Two timers pop it, each erasing its own last image before it
// draws again, so up to two are seen at once. The event file switches it
// on and off (the on and off times); a press on the image drawn last, while
// the event has a page, plays the click sound half a second later and opens
// that page in the browser with the member's identity posted to it. The
// press still moves the window.
//
// The frame animation shows "main_tobriG_01.bmp", "_02" ... in the area
// [MAIN_TOBRI_G] (x, y, w, h, frames, period ms) without pause.
//
// Both are parts of the window's own picture, not controls: each step
// changes what Paint draws and repaints only the rectangles that changed,
// and the window's paint draws them over its background. The bitmaps are
// read when a skin is applied; one that is missing draws nothing.
//
// While it pops and its event has a page, a link area over its area lets
// the keyboard and screen readers open that page as a click would.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clicksound.h"

class CLinkArea;
class CSkinDialog;
class CWindowTimers;
class QPainter;

class CCharacter : public QObject {
  Q_OBJECT
 public:
  enum ETimer { kPopTimer1 = 5, kPopTimer2 = 6, kOnOffTimer = 7, kSoundTimer = 8, kFrameTimer = 9 };
  static constexpr int kPop1Ms = 1100, kPop2Ms = 1300, kFirstSwitchMs = 1000, kSoundDelayMs = 500;
  // The shortest period of any of its timers, as window timers always had.
  static constexpr int kMinPeriodMs = 10;
  // Places come from random numbers 0 to kRandomMax.
  using Random = std::function<int()>;
  static constexpr int kRandomMax = 32767;

  explicit CCharacter(CSkinDialog* window);

  // A skin is about to be applied: the pop and frame timers stop and
  // nothing is shown until ApplySkin.
  void BeforeSkin();
  // Reads the areas from the layout of skin `skin` and starts the timers
  // for the forms it has.
  void ApplySkin(const std::string& skin);
  // Every timer stops: the window ends.
  void Halt();
  // Programme information arrived: the on/off cycle starts a second later.
  void OnProgramInfo();

  void Paint(QPainter& painter) const;
  // Where the hand shows: over the image drawn last, while on and the
  // event has a page.
  bool OverFigure(const QPoint& point) const;
  // A left press at `point`; true when it was a click on the character.
  bool Press(const QPoint& point);
  // The link area; shown while the character is on and its event has a page.
  CLinkArea* Link() const { return link_; }

  // The form the click posts: the member ID `id` plainly in hexadecimal
  // ("ni") and encoded by Cipra ("ei"), both URL-encoded.
  static std::string ClickBody(const std::string& id);

  // What the timer `id` does when it fires; tests call it directly.
  void OnTimer(int id);
  void SetRandom(Random random) { random_ = std::move(random); }
  const QRect& Area() const { return area_; }
  const QRect& AnimationArea() const { return animation_; }
  // The image drawn last; it stays the click area while the character is off.
  const QRect& Last() const { return last_; }
  bool IsOn() const { return on_; }
  // Where each pop timer's image shows now (empty when none).
  QRect Shown(int timerId) const;
  int ShownFrame() const { return frameNumber_; }
  CWindowTimers* Timers() const { return timers_; }
  // The frame counter, one for the whole program; it wraps from 255 to 0.
  static uint8_t& FrameCounter();

 private:
  struct TPop {
    QImage image;  // the key colour transparent; null when none is shown
    QPoint at;
    QRect Rect() const { return image.isNull() ? QRect() : QRect(at, image.size()); }
  };

  TPop& PopOf(int timerId) { return pops_[timerId == kPopTimer1 ? 0 : 1]; }
  void PopStep(TPop& pop);
  void Erase(TPop& pop);
  void FrameStep();
  void ReadBitmaps();
  void Switch();
  void Click();
  void ShowLink();
  QString Path(const std::string& file) const;

  CSkinDialog* window_;
  CLinkArea* link_;
  CWindowTimers* timers_;
  Random random_;
  CClickSound sound_;
  std::string skin_;
  QRect area_, animation_;
  int frames_ = 0;
  bool on_ = false;
  QRect last_;
  std::array<TPop, 2> pops_;
  // The pop drawn last is painted over the other.
  int newest_ = 0;
  // The skin's bitmaps, read with it: small and big, then the frames.
  std::array<QImage, 2> figures_;
  std::vector<QImage> frameImages_;
  // The frame shown, from 1; 0 for none.
  int frameNumber_ = 0;
};
