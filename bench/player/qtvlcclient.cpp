// tobri-qt-vlc-client URL: a Qt Widgets window beside a libVLC player of
// URL, nothing more; the least a Qt player with libVLC can be, to compare
// the player's memory with. It plays until SIGTERM.
#include <signal.h>

#include <sys/signalfd.h>
#include <unistd.h>
#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>

#include <vlc/vlc.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  QApplication app(argc, argv);
  QLabel label("Tobri");
  label.show();
  const char* const options[] = {"--quiet", "--no-video", "--network-caching=1000"};
  libvlc_instance_t* vlc = libvlc_new(3, options);
  if (!vlc) return 1;
  libvlc_media_t* media = libvlc_media_new_location(vlc, argv[1]);
  libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
  libvlc_media_release(media);
  libvlc_media_player_play(player);
  QSocketNotifier ending(signalfd(-1, &stop, SFD_CLOEXEC), QSocketNotifier::Read);
  QObject::connect(&ending, &QSocketNotifier::activated, &app, &QApplication::quit);
  int code = app.exec();
  libvlc_media_player_stop(player);
  libvlc_media_player_release(player);
  libvlc_release(vlc);
  return code;
}
