// The real Tobri on Wayland: Weston's headless back-end (software
// rendering) in a runtime folder of the test's own, Qt's Wayland platform,
// no X display at all. The log-in dialog shows (found on Weston's own
// screenshot, its key-coloured corners see-through) and nothing is
// complained about on the standard error.
#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "files.h"
#include "playerinstall.h"
#include "runprogram.h"
#include "stationprocess.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kSocket[] = "wayland-tobri";
// The log-in dialog's title band, where the skin draws nothing over its background.
constexpr int kTitleRows = 36;

// Where `image` stands on `screen`, compared at a grid of the pixels of its
// top `rows` (the dialog's title band: no control lies over it) that are not
// the key colour.
std::optional<QPoint> Find(const QImage& screen, const QImage& image, int rows) {
  std::vector<QPoint> samples;
  for (int y = 2; y < rows; y += 3)
    for (int x = 2; x < image.width(); x += 5)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0x0000FF) samples.emplace_back(x, y);
  for (int top = 0; top + image.height() <= screen.height(); ++top) {
    for (int left = 0; left + image.width() <= screen.width(); ++left) {
      bool all = std::all_of(samples.begin(), samples.end(), [&](const QPoint& p) {
        return (screen.pixel(left + p.x(), top + p.y()) & 0xFFFFFF) == (image.pixel(p) & 0xFFFFFF);
      });
      if (all) return QPoint(left, top);
    }
  }
  return std::nullopt;
}

class WaylandSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    weston_ = StartProgram("/usr/bin/weston",
                           {"--backend=headless-backend.so", "--use-pixman", "--socket=" + std::string(kSocket),
                            "--idle-time=0", "--debug", "--width=1024", "--height=768"},
                           fs::current_path().string(), {{"XDG_RUNTIME_DIR", runtime_.string()}},
                           (fs::current_path() / "weston.log").string());
    for (auto end = Clock::now() + 10s; Clock::now() < end && !fs::exists(runtime_ / kSocket);)
      std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(runtime_ / kSocket)) << ReadFile("weston.log");
    station_ = std::make_unique<CStationProcess>(CStationProcess::TOptions());
    install_ =
        std::make_unique<CPlayerInstall>(fs::current_path() / "Tobri", station_->ServiceHost(), station_->SignOnHost());
  }
  void TearDown() override {
    if (player_ > 0) {
      kill(player_, SIGTERM);
      WaitProgram(player_, 10s);
    }
    install_.reset();
    station_.reset();
    if (weston_ > 0) {
      kill(weston_, SIGTERM);
      WaitProgram(weston_, 10s);
    }
  }
  std::map<std::string, std::string> Env() const {
    return {{"XDG_RUNTIME_DIR", runtime_.string()},
            {"WAYLAND_DISPLAY", kSocket},
            {"QT_QPA_PLATFORM", "wayland"},
            {"DISPLAY", ""}};
  }
  // Weston's own picture of its screen (it allows that with --debug).
  QImage Screenshot() const {
    fs::path shots = fs::current_path() / "shots";
    fs::create_directories(shots);
    pid_t shooter = StartProgram("/usr/bin/weston-screenshooter", {}, shots.string(), Env());
    EXPECT_TRUE(WaitProgram(shooter, 10s).exited);
    for (const auto& entry : fs::directory_iterator(shots))
      return QImage(QString::fromStdString(entry.path().string()));
    return QImage();
  }

  fs::path runtime_ = fs::current_path() / "wayland-run";
  pid_t weston_ = -1;
  pid_t player_ = -1;
  std::unique_ptr<CStationProcess> station_;
  std::unique_ptr<CPlayerInstall> install_;
};

TEST_F(WaylandSmoke, TheLogInDialogShowsWithoutComplaint) {
  fs::path errors = fs::current_path() / "tobri-stderr.txt";
  player_ = StartProgram((install_->Dir() / "Tobri").string(), {}, install_->Dir().string(), Env(), errors.string());
  ASSERT_TRUE(install_->WaitForLog("SUXES to download the version info file.", 15s));
  QImage dialog(QString::fromStdString((install_->SkinDir() / "log_bg.bmp").string()));
  ASSERT_FALSE(dialog.isNull());

  std::optional<QPoint> at;
  for (auto end = Clock::now() + 15s; !at && Clock::now() < end; std::this_thread::sleep_for(300ms)) {
    QImage screen = Screenshot();
    if (!screen.isNull()) at = Find(screen, dialog, kTitleRows);
    if (!screen.isNull()) screen.save("screen.png");  // kept in the scratch folder, to look at
    fs::remove_all(fs::current_path() / "shots");
    if (at) {
      // The dialog's key-coloured pixels (its rounded corners): the desktop shows through.
      int shown = 0;
      for (int y = 0; y < dialog.height(); ++y)
        for (int x = 0; x < dialog.width(); ++x)
          if ((dialog.pixel(x, y) & 0xFFFFFF) == 0x0000FF && (screen.pixel(*at + QPoint(x, y)) & 0xFFFFFF) == 0x0000FF)
            ++shown;
      EXPECT_EQ(shown, 0) << "key-coloured pixels on the screen";
    }
  }
  EXPECT_TRUE(at.has_value()) << "the log-in dialog is not on Weston's screen";
  EXPECT_EQ(waitpid(player_, nullptr, WNOHANG), 0) << "the player ended";
  EXPECT_EQ(ReadFile(errors), "") << "the player complained";
}

}  // namespace
}  // namespace tobri::test
