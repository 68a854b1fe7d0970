// What the end-to-end tests of the player share: a private desktop, a demo
// station, an installation folder of the player and its skin's layout, with
// the places where the skin draws each control.
#pragma once

#include <QPoint>
#include <QSize>
#include <memory>
#include <string>

#include "desktop.h"
#include "playerinstall.h"
#include "stationprocess.h"

namespace tobri::test {

class CPlayerTestBase {
 protected:
  // Starts the desktop and the station and prepares the installation in
  // the test's scratch folder.
  void SetUpPlayer(const CStationProcess::Options& station);

  QSize BitmapSize(const char* file) const;
  QPoint KeyPoint(const char* key) const;
  // The middle of the control that the skin places at `key` with `bitmap`.
  QPoint Middle(const char* key, const char* bitmap) const;
  // The middle of a rectangle key (x, y, width, height).
  QPoint RectMiddle(const char* key) const;
  void Click(const TWindow& window, QPoint at) const { desktop_->Click(window, at.x(), at.y()); }

  std::unique_ptr<CDesktop> desktop_;
  std::unique_ptr<CStationProcess> station_;
  std::unique_ptr<CPlayerInstall> install_;
  std::string skinInfo_;
  pid_t pid_ = -1;
  TWindow main_;
};

}  // namespace tobri::test
