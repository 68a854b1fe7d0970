// The character as a person meets it: the real Tobri playing FM on a
// private X server and PulseAudio, the event switched on by the station's
// event file, and Debian's Chromium as the user's browser on the same X
// server. The test looks for the popping figure on the screen and clicks
// it, as a person would (again when it moved away first); the click sound
// comes over the radio, and the station's event page reports the member
// that the browser's post named.
#include <signal.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "chromiumbrowser.h"
#include "desktop.h"
#include "files.h"
#include "playerinstall.h"
#include "playertestbase.h"
#include "runprogram.h"
#include "skinlayout.h"
#include "stationprocess.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The click sound's higher tone; the radio's tone is far below it.
constexpr double kClickHz = 1320;
constexpr int kAttempts = 12;

bool IsKey(QRgb pixel) { return (pixel & 0xFFFFFF) == 0x0000FF; }

class CharacterEndToEnd : public ::testing::Test, protected CPlayerTestBase {
 protected:
  void SetUp() override {
    if (!CChromiumBrowser::Installed()) GTEST_SKIP() << "chromium is not installed";
    CStationProcess::TOptions o;
    o.streamPort = 8080;
    // The event keeps the character on from the first second.
    o.prepareData = [](const fs::path& data) {
      CStationProcess::SetDataValue(data, "info/event.txt", "[TOBRI_TIME]", "1,3600000,0");
    };
    SetUpPlayer(o);
  }
  void TearDown() override { browser_.Stop(); }

  // Where a figure bitmap shows whole on the screen, its top-left corner
  // anywhere in the character's area; every place found.
  std::vector<QRect> Find(const QImage& shot, const char* bitmap) const {
    QImage figure(QString::fromStdString((install_->SkinDir() / bitmap).string()));
    QRect area = Area();
    std::vector<QRect> found;
    for (int y = area.top(); y <= area.top() + area.height(); ++y)
      for (int x = area.left(); x <= area.left() + area.width(); ++x)
        if (Shows(shot, figure, QPoint(main_.x + x, main_.y + y))) found.emplace_back(QPoint(x, y), figure.size());
    return found;
  }
  static bool Shows(const QImage& shot, const QImage& figure, QPoint at) {
    int wrong = 0, allowed = figure.width() * figure.height() / 50;
    for (int y = 0; y < figure.height(); ++y)
      for (int x = 0; x < figure.width(); ++x)
        if (!IsKey(figure.pixel(x, y)) &&
            (shot.pixel(at + QPoint(x, y)) & 0xFFFFFF) != (figure.pixel(x, y) & 0xFFFFFF) && ++wrong > allowed)
          return false;
    return true;
  }
  QRect Area() const {
    int v[4] = {};
    EXPECT_TRUE(CSkinLayout::GetKeyValues(skinInfo_, "[MAIN_TOBRI]", v, 4));
    return QRect(v[0], v[1], v[2], v[3]);
  }
  bool BrowserStarted(std::chrono::milliseconds limit) const {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(100ms))
      if (!browser_.Processes().empty()) return true;
    return false;
  }

  CChromiumBrowser browser_;
};

TEST_F(CharacterEndToEnd, ClickingTheFigurePlaysTheClickAndPostsTheMemberToTheEventPage) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
  ASSERT_TRUE(install_->WaitForLog("SUXES to download the program info file.", 10s));
  TSound before = desktop_->Record(1500ms, kClickHz);

  // The figure pops up a second after the programme's information and
  // moves every second or so: look, click, and look again if it had moved.
  std::optional<TSound> clicked;
  for (int attempt = 0; attempt < kAttempts && !clicked; ++attempt) {
    QImage shot = desktop_->Shot();
    std::vector<QRect> figures = Find(shot, "tobri_big.bmp"), small = Find(shot, "tobri_small.bmp");
    figures.insert(figures.end(), small.begin(), small.end());
    if (figures.empty()) {
      std::this_thread::sleep_for(300ms);
      continue;
    }
    fs::path raw = fs::current_path() / ("click-" + std::to_string(attempt) + ".raw");
    pid_t recorder = desktop_->StartRecording(raw);
    std::this_thread::sleep_for(100ms);
    Click(main_, figures[attempt % figures.size()].center());
    std::this_thread::sleep_for(1500ms);
    kill(recorder, SIGTERM);
    WaitProgram(recorder, 5s);
    if (BrowserStarted(1s))
      clicked = CDesktop::Measure(raw, kClickHz);
    else if (attempt == kAttempts - 1)
      ADD_FAILURE() << "figures seen: " << figures.size();
  }
  ASSERT_TRUE(clicked) << "no click reached the figure";

  EXPECT_EQ(station_->WaitForLine("tobri-station click:", 30s), "tobri-station click: src=\"app\" member=\"demo\"")
      << "the browser did not post the click to the event page";
  EXPECT_GT(clicked->tone, 4 * before.tone) << "the click sound: " << clicked->tone << " against " << before.tone;
  EXPECT_TRUE(desktop_->Record(700ms, kFm).HasTone()) << "the radio plays on";

  // Without a window manager the browser's window lies over the player's.
  browser_.Stop();
  Click(main_, Middle("[MAIN_CLOSE]", "main_btn_close_up.bmp"));
  ExpectCleanEnd();
}

}  // namespace
}  // namespace tobri::test
