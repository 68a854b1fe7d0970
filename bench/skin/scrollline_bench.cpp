// scrollline-bench [SECONDS]: shows a window with a news line scrolling at
// the 30 ms interval the main window uses, for SECONDS (default 20), and
// prints the CPU time the process used as a share of one core. Run it on the
// display to measure (DISPLAY under Xvfb, or QT_QPA_PLATFORM=offscreen).
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "scrollline.h"

namespace {

constexpr int kInterval = 30;
constexpr int kLineWidth = 448, kLineHeight = 20;
constexpr int kMargin = 16;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  QWidget window;
  window.resize(kLineWidth + 2 * kMargin, kLineHeight + 2 * kMargin);
  CScrollLine line(1053, &window);
  line.setGeometry(kMargin, kMargin, kLineWidth, kLineHeight);
  line.SetBkColor(0xF8ECE2);
  line.SetInterval(kInterval);
  line.AddItem("Now on air: Morning Melody with DJ Hana - send us your requests!", "http://127.0.0.1/");
  window.show();
  line.Start(true);
  // Settle first: the start-up of the window system is not the line's cost.
  double cpuStart = 0;
  QElapsedTimer wall;
  QTimer::singleShot(1000, &app, [&] {
    cpuStart = CpuSeconds();
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, [&] {
      double cpu = CpuSeconds() - cpuStart, elapsed = wall.elapsed() / 1000.0;
      std::printf("scroll line, %d ms interval, %.1f s: CPU %.3f s = %.2f %% of one core\n", kInterval, elapsed, cpu,
                  100.0 * cpu / elapsed);
      app.quit();
    });
  });
  return app.exec();
}
