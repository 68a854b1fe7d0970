/* tobri-vlc-client URL: the least a libVLC program does to play a stream,
 * for comparison with the player. It plays URL with the player's network
 * caching until SIGTERM or SIGINT. */
#include <signal.h>
#include <stdio.h>
#include <vlc/vlc.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s URL\n", argv[0]);
    return 2;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, NULL);

  const char* const options[] = {"--quiet", "--no-video", "--network-caching=1000"};
  libvlc_instance_t* vlc = libvlc_new(3, options);
  if (!vlc) return 1;
  libvlc_media_t* media = libvlc_media_new_location(vlc, argv[1]);
  libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
  libvlc_media_release(media);
  libvlc_media_player_play(player);
  int received = 0;
  sigwait(&stop, &received);
  libvlc_media_player_stop(player);
  libvlc_media_player_release(player);
  libvlc_release(vlc);
  return 0;
}
