// What the end-to-end tests of the player share: a private desktop, a demo
// station, an installation folder of the player and its skin's layout, with
// the places where the skin draws each control.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "desktop.h"
#include "playerinstall.h"
#include "stationprocess.h"
#include "storedend.h"

namespace tobri::test {

// The demo station's FM channel is this tone.
constexpr double kFm = 440;
// The player asks for its streams on this port whatever service.ini says.
constexpr int kStreamPort = 8080;

// How much of `image` the screen shows at `at`: the share of the image's
// pixels (the key colour and the `skipped` rectangles of the image left
// out) that are on screen unchanged, and how many key-coloured pixels show
// at all (they are holes in the window).
struct TLikeness {
  double same = 0;
  int keyPixels = 0;
};
TLikeness Compare(const QImage& shot, const QImage& image, QPoint at, const std::vector<QRect>& skipped = {});

class CPlayerTestBase {
 protected:
  // Starts the desktop and the station and prepares the installation in
  // the test's scratch folder.
  void SetUpPlayer(const CStationProcess::TOptions& station);

  // Starts the player and logs the demo member in as a person would: the
  // pointer goes to the dialog, a click in the ID field, typing, Tab, the
  // password, Enter. Leaves the player's first window (the main window,
  // with the bitmap `firstWindow`) in `shown`, by default main_, and the
  // log-in dialog as it was found in `logIn` when given.
  void StartAndLogIn(const char* firstWindow = "main_bg.bmp", TWindow* shown = nullptr, TWindow* logIn = nullptr);

  // The skin whose bitmaps and layout the helpers below read (Tobri2 at first).
  void UseSkin(const std::string& skin);
  // Waits for the player to end by itself with code 0 and the close line
  // last in its log; what it stored.
  TStoredEnd ExpectCleanEnd() const;
  QSize BitmapSize(const char* file) const;
  QPoint KeyPoint(const char* key) const;
  // The middle of the control that the skin places at `key` with `bitmap`.
  QPoint Middle(const char* key, const char* bitmap) const;
  // The middle of a rectangle key (x, y, width, height).
  QPoint RectMiddle(const char* key) const;
  // The rectangle of a key whose first four of its `count` values are x, y,
  // width and height (the layout reader runs the last value it is asked for
  // to the line's end, so a key must be read with all its values).
  QRect KeyRect(const char* key, int count = 4) const;
  void Click(const TWindow& window, QPoint at) const { desktop_->Click(window, at.x(), at.y()); }

  std::unique_ptr<CDesktop> desktop_;
  std::unique_ptr<CStationProcess> station_;
  std::unique_ptr<CPlayerInstall> install_;
  std::string skin_ = "Tobri2";
  std::string skinInfo_;
  pid_t pid_ = -1;
  TWindow main_;
};

}  // namespace tobri::test
