// scrollline-bench [SECONDS] [INTERVAL] [hidden]: shows a window with a news
// line scrolling at INTERVAL ms (default 30, the main window's; 1 is what a
// skin without the line's colour key asks for), for SECONDS (default 20),
// and prints the ticks per second and the CPU time the process used as a
// share of one core. With "hidden" the window is hidden for the run, as in
// the tray. Run it on the display to measure (DISPLAY under Xvfb, or
// QT_QPA_PLATFORM=offscreen).
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scrollline.h"

namespace {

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
  int interval = argc > 2 ? std::atoi(argv[2]) : 30;
  bool hidden = argc > 3 && std::string(argv[3]) == "hidden";
  QWidget window;
  window.resize(kLineWidth + 2 * kMargin, kLineHeight + 2 * kMargin);
  CScrollLine line(1053, &window);
  line.setGeometry(kMargin, kMargin, kLineWidth, kLineHeight);
  line.SetBkColor(0xF8ECE2);
  line.SetInterval(interval);
  // Long enough that its first copy never leaves the line during the run:
  // how far it moved is the number of ticks.
  line.AddItem(QString("Now on air: Morning Melody with DJ Hana - send us your requests! ").repeated(60),
               "http://127.0.0.1/");
  window.show();
  line.Start(true);
  // Settle first: the start-up of the window system is not the line's cost.
  double cpuStart = 0;
  int startPosition = 0;
  QElapsedTimer wall;
  QTimer::singleShot(1000, &app, [&] {
    if (hidden) window.hide();
    cpuStart = CpuSeconds();
    startPosition = line.CopyPositions().front();
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, [&] {
      double cpu = CpuSeconds() - cpuStart, elapsed = wall.elapsed() / 1000.0;
      int ticks = startPosition - line.CopyPositions().front();
      std::printf("scroll line, %d ms asked (timer %d ms)%s, %.1f s: %.1f ticks/s, CPU %.3f s = %.2f %% of one core\n",
                  interval, line.GetInterval(), hidden ? ", window hidden" : "", elapsed, ticks / elapsed, cpu,
                  100.0 * cpu / elapsed);
      app.quit();
    });
  });
  return app.exec();
}
