// skinchange-bench [FOLDER [TIMES]]: the main window changes its skin from Tobri2 to
// Radiola and back TIMES times (default 5), with everything a listener may
// have open meanwhile: FM playing, the news line, the character and its
// animation, the programme information window and the view window of the
// visual FM channel. Each change is timed from the request (as the skin
// chooser sends it) until the window stands painted in the new skin on the
// X server; the median of each direction is printed.
//
// FOLDER (default: the working folder) is an installation folder: ./Skins,
// ./service.ini naming a demo station whose streams are on 127.0.0.1:8080.
// Run it on a display and a sound server, with the settings store in
// XDG_CONFIG_HOME; player-bench does.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "globals.h"
#include "maindlg.h"
#include "messageevent.h"
#include "messages.h"
#include "playerctrl.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "skinlayout.h"

namespace {

// Runs the event loop until `done` or `ms` pass.
template <typename Done>
bool Wait(Done done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void Settle(int ms) {
  Wait([] { return false; }, ms);
}

// Milliseconds from asking for `skin` until it is on the screen: every
// event the change posted is handled (the paint among them) and the X
// server has answered a request sent after the drawing.
double TimeChange(CMainDlg& main, const char* skin) {
  QElapsedTimer timer;
  timer.start();
  CMessageEvent apply(UM_APPLY_SKIN);
  apply.wText = skin;
  SendMessage(&main, apply);
  for (int pass = 0; pass < 3; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  QGuiApplication::primaryScreen()->grabWindow(main.winId(), 0, 0, 1, 1);
  double ms = timer.nsecsElapsed() / 1e6;
  // A change that did not happen is no time at all.
  QSize background = QImage(QString("./Skins/%1/main_bg.bmp").arg(skin)).size();
  return main.size() == background && g_strSkinName == skin ? ms : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && chdir(argv[1]) != 0) return 2;
  int times = argc > 2 ? std::atoi(argv[2]) : 5;
  if (times <= 0) return 2;
  QApplication app(argc, argv);
  g_strSkinName = "Tobri2";
  if (!CSkinLayout::Read(g_strSkinName, &g_strSkinInfo)) {
    std::fprintf(stderr, "skinchange-bench: no ./Skins/Tobri2\n");
    return 1;
  }
  g_ptStartPos = TPoint{40, 40};
  g_pService = new CServiceClient();
  CMainDlg main;
  bool ready = Wait([&] { return g_pPlayer && g_pPlayer->IsPlaying() && main.Button(cmd::kInfo)->isVisible(); }, 20000);
  if (ready) {
    main.OnCommand(cmd::kInfo, 0);
    main.OnCommand(cmd::kView, 0);
    ready = Wait([] { return (g_pPlayer->GetState() & CPlayerCtrl::PS_SHOWN) != 0; }, 20000);
  }
  if (!ready) {
    std::fprintf(stderr, "skinchange-bench: the player did not come up playing with its windows\n");
    return 1;
  }
  Settle(2000);
  std::vector<double> there, back;
  for (int i = 0; i < times; ++i) {
    there.push_back(TimeChange(main, "Radiola"));
    Settle(700);
    back.push_back(TimeChange(main, "Tobri2"));
    Settle(700);
  }
  if (std::min(*std::min_element(there.begin(), there.end()), *std::min_element(back.begin(), back.end())) < 0) {
    std::fprintf(stderr, "skinchange-bench: a skin change did not take\n");
    return 1;
  }
  std::printf("skin change Tobri2 -> Radiola %.1f ms, Radiola -> Tobri2 %.1f ms (medians of %d, slowest %.1f ms)\n",
              Median(there), Median(back), times,
              std::max(*std::max_element(there.begin(), there.end()), *std::max_element(back.begin(), back.end())));
  main.reject();
  return 0;
}
