/* tobri-vlc-client URL [LIBVLC-OPTION...]: the least a libVLC program does
 * to play a stream, for comparison with the player. It plays URL with
 * libVLC's defaults and the given options (later ones win) until
 * SIGTERM or SIGINT; SIGUSR1 stops the stream and SIGUSR2 plays it again on
 * the same instance, as the player's Stop and Play buttons do. */
#include <signal.h>
#include <stdio.h>
#include <vlc/vlc.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s URL [LIBVLC-OPTION...]\n", argv[0]);
    return 2;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &signals, NULL);

  /* libVLC's own default network caching, named as the player once did. */
  const char* options[64] = {"--quiet", "--no-video", "--network-caching=1000"};
  int count = 3;
  for (int i = 2; i < argc && count < 64; ++i) options[count++] = argv[i];
  libvlc_instance_t* vlc = libvlc_new(count, options);
  if (!vlc) return 1;
  libvlc_media_t* media = libvlc_media_new_location(vlc, argv[1]);
  libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
  libvlc_media_release(media);
  libvlc_media_player_play(player);
  for (int received = 0; sigwait(&signals, &received) == 0;) {
    if (received == SIGUSR1)
      libvlc_media_player_stop(player);
    else if (received == SIGUSR2)
      libvlc_media_player_play(player);
    else
      break;
  }
  libvlc_media_player_stop(player);
  libvlc_media_player_release(player);
  libvlc_release(vlc);
  return 0;
}
