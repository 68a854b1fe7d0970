/*
 * Shared steps of the player's end-to-end tests. SetUpPlayer builds the desktop, station and
 * installation in that order, and UseSkin loads the skininfo.ini text that every layout helper
 * reads. StartAndLogIn finds windows by the player's pid and the size of a skin bitmap, and drives
 * the log-in with clicks and keys. ExpectCleanEnd checks how the player ended, and Compare scores
 * a screenshot region against a bitmap.
 */
#include "playertestbase.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "files.h"
#include "runprogram.h"
#include "skinlayout.h"

namespace tobri::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Samples every second pixel in both directions, so a 100×60 bitmap is checked at 50×30 = 1500
// points. The `skipped` rectangles are in the bitmap's own coordinates.
TLikeness Compare(const QImage& shot, const QImage& image, QPoint at, const std::vector<QRect>& skipped) {
  // Colours are compared without alpha, so the key is pure blue as RGB.
  const QRgb key = qRgb(0, 0, 255) & 0xFFFFFF;
  int compared = 0, same = 0, keyShown = 0;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      QRgb screen = shot.pixel(at.x() + x, at.y() + y) & 0xFFFFFF, own = image.pixel(x, y) & 0xFFFFFF;
      // Counted before the bitmap's own key pixels are skipped, so key colour shown at any sampled
      // point counts.
      if (screen == key) ++keyShown;
      if (own == key) continue;
      if (std::any_of(skipped.begin(), skipped.end(), [&](const QRect& r) { return r.contains(x, y); })) continue;
      ++compared;
      if (screen == own) ++same;
    }
  }
  // With nothing compared the share is 0, so there is no division by zero.
  return {compared ? static_cast<double>(same) / compared : 0, keyShown};
}

// Each ASSERT returns from this function on failure, which is why callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void CPlayerTestBase::StartAndLogIn(const char* firstWindow, TWindow* shown, TWindow* logIn) {
  pid_ = install_->Start(desktop_->Env());
  QSize logInSize = BitmapSize("log_bg.bmp"), first = BitmapSize(firstWindow);
  TWindow dialog;
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, logInSize.width(), logInSize.height(), 15s, &dialog));
  if (logIn) *logIn = dialog;
  desktop_->Focus(dialog);
  int field[4] = {};
  ASSERT_TRUE(CSkinLayout::GetKeyValues(skinInfo_, "[LOG_ID]", field, 4));
  // Clicks the middle of the [LOG_ID] rectangle, relative to the dialog: for x, y, width, height
  // of 40, 100, 120, 20 that is (100, 110).
  desktop_->Click(dialog, field[0] + field[2] / 2, field[1] + field[3] / 2);
  desktop_->Type("demo");
  desktop_->Key("Tab");
  desktop_->Type("demo1234");
  desktop_->Key("Return");
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, first.width(), first.height(), 15s, shown ? shown : &main_))
      << "no " << firstWindow;
}

// The station comes before the installation because service.ini takes its hosts. UseSkin comes
// last because the skin folder lies under the installation.
void CPlayerTestBase::SetUpPlayer(const CStationProcess::TOptions& station) {
  desktop_ = std::make_unique<CDesktop>(fs::current_path());
  station_ = std::make_unique<CStationProcess>(station);
  install_ =
      std::make_unique<CPlayerInstall>(fs::current_path() / "Tobri", station_->ServiceHost(), station_->SignOnHost());
  UseSkin(skin_);
}

void CPlayerTestBase::UseSkin(const std::string& skin) {
  skin_ = skin;
  skinInfo_ = ReadFile(install_->SkinDir(skin) / "skininfo.ini");
}

TStoredEnd CPlayerTestBase::ExpectCleanEnd() const {
  // Waits on pid_ directly, so the player must end by itself within 10 s.
  TProgramResult end = WaitProgram(pid_, 10s);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  std::vector<std::string> log = install_->Log();
  EXPECT_FALSE(log.empty());
  if (!log.empty()) {
    EXPECT_EQ(log.back(), "*** Close the TOBRI2 ***");
  }
  TStoredEnd stored = TStoredEnd::Read();
  EXPECT_TRUE(stored.read);
  return stored;
}

QSize CPlayerTestBase::BitmapSize(const char* file) const {
  // A missing bitmap gives a null image and so a 0×0 size.
  return QImage(QString::fromStdString((install_->SkinDir(skin_) / file).string())).size();
}

QPoint CPlayerTestBase::KeyPoint(const char* key) const {
  int xy[2] = {};
  EXPECT_TRUE(CSkinLayout::GetKeyValues(skinInfo_, key, xy, 2)) << key;
  return {xy[0], xy[1]};
}

QPoint CPlayerTestBase::Middle(const char* key, const char* bitmap) const {
  QSize size = BitmapSize(bitmap);
  // The key gives the control's top-left corner; with (10, 20) and a 30×16 bitmap the middle is
  // (25, 28).
  return KeyPoint(key) + QPoint(size.width() / 2, size.height() / 2);
}

QRect CPlayerTestBase::KeyRect(const char* key, int count) const {
  // The vector has at least four slots, so r[0..3] exist even when count is smaller; values that
  // are not read stay 0.
  std::vector<int> r(std::max(count, 4));
  EXPECT_TRUE(CSkinLayout::GetKeyValues(skinInfo_, key, r.data(), count)) << key;
  return {r[0], r[1], r[2], r[3]};
}

QPoint CPlayerTestBase::RectMiddle(const char* key) const {
  QRect r = KeyRect(key);
  // Halves are integer divisions: {10, 20, 31, 11} gives (25, 25).
  return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}

}  // namespace tobri::test
