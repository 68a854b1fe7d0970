// The real Tobri at a device pixel ratio of 2 (QT_SCALE_FACTOR=2) on a
// private X server: the main window is twice the size, its skin bitmaps are
// doubled pixel for pixel (nearest neighbour, no blur), its shape keeps the
// key colour out, and its buttons answer at their doubled places.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "playertestbase.h"
#include "prefex.h"
#include "runprogram.h"

namespace tobri::test {
namespace {

using namespace std::chrono_literals;

constexpr char kPicturesDone[] = "SUXES to download the program image-2 file.";

class HiDpiEndToEnd : public ::testing::Test, protected CPlayerTestBase {
 protected:
  void SetUp() override {
    SetUpPlayer(CStationProcess::TOptions());
    // Logged in by itself: both starts show the same window the same way.
    CPrefex store;
    store.SetID("demo");
    store.SetPW("demo1234");
    store.SetOptionAutoLogin(1);
  }

  // Starts the player at `scale`, waits until the programme's pictures are
  // in, and returns the main window as the screen shows it.
  QImage ShowAt(int scale, TWindow* window) {
    std::map<std::string, std::string> env = desktop_->Env();
    env["QT_SCALE_FACTOR"] = std::to_string(scale);
    int picturesBefore = install_->CountLog(kPicturesDone);
    pid_ = install_->Start(env);
    QSize main = BitmapSize("main_bg.bmp") * scale;
    EXPECT_TRUE(desktop_->WaitForWindow(pid_, main.width(), main.height(), 20s, window)) << "scale " << scale;
    for (auto end = std::chrono::steady_clock::now() + 10s;
         install_->CountLog(kPicturesDone) == picturesBefore && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(100ms);
    Capture({"xdotool", "mousemove", "0", "0"}, desktop_->Env());  // no button under the pointer
    std::this_thread::sleep_for(1s);
    return desktop_->Shot().copy(window->x, window->y, window->width, window->height);
  }

  // What changes from one start to the next and is not a skin bitmap: the
  // news line, the message box and its counter (text), the programme's
  // pictures, the character (it may reach past its area) and its animation.
  std::vector<QRect> Changing() const {
    QRect scroll = KeyRect("[MAIN_SCR]");
    QRect character = KeyRect("[MAIN_TOBRI]");
    QSize window = BitmapSize("main_bg.bmp");
    return {scroll,
            KeyRect("[MAIN_EDIT]"),
            KeyRect("[MAIN_LENG]"),
            QRect(KeyPoint("[MAIN_LINK1]"), QPoint(character.left() - 1, scroll.top() - 1)),
            QRect(character.topLeft(), QPoint(window.width() - 1, scroll.top() - 1)),
            KeyRect("[MAIN_TOBRI_G]", 6)};
  }
};

TEST_F(HiDpiEndToEnd, TheMainWindowIsItsSkinDoubledPixelForPixel) {
  TWindow one, two;
  QImage single = ShowAt(1, &one);
  ASSERT_EQ(install_->Stop(pid_), 0);
  QImage doubled = ShowAt(2, &two);
  ASSERT_EQ(doubled.size(), single.size() * 2);
  single.save("scale1.png");  // kept in the scratch folder, to look at
  doubled.save("scale2.png");

  std::vector<QRect> changing = Changing();
  int compared = 0, differing = 0, blue = 0;
  QRect where;
  for (int y = 0; y < doubled.height(); ++y) {
    for (int x = 0; x < doubled.width(); ++x) {
      QRgb shown = doubled.pixel(x, y) & 0xFFFFFF;
      if (shown == 0x0000FF) ++blue;
      QPoint logical(x / 2, y / 2);
      if (std::any_of(changing.begin(), changing.end(), [&](const QRect& r) { return r.contains(logical); })) continue;
      ++compared;
      if (shown == (single.pixel(logical) & 0xFFFFFF)) continue;
      ++differing;
      where |= QRect(logical, QSize(1, 1));
    }
  }
  EXPECT_GT(compared, doubled.width() * doubled.height() * 2 / 5) << "much of the window is skin bitmaps";
  EXPECT_EQ(differing, 0) << "of " << compared << " pixels, within (" << where.x() << "," << where.y() << " "
                          << where.width() << "x" << where.height() << ") at scale 1";
  EXPECT_EQ(blue, 0) << "the key colour is a hole at scale 2 as well";

  // The hit areas are doubled with the pictures: Close at its doubled middle.
  Click(two, Middle("[MAIN_CLOSE]", "main_btn_close_up.bmp") * 2);
  ExpectCleanEnd();
}

}  // namespace
}  // namespace tobri::test
