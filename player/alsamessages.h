#pragma once
// ALSA's library prints every error it meets to standard error. Where no
// sound server answers, libVLC falls back to its ALSA output and, with no
// sound card behind it either, tries to open it again for every block it
// decodes: a dozen attempts and over a hundred lines a second, for as long
// as the player plays, into the terminal or the session's journal. libVLC
// reports those failures through its own log already.

class CAlsaMessages {
 public:
  // Drops ALSA's messages from now on, when ALSA's library is loaded (libVLC
  // loads it with its ALSA output); true when it is. libVLC makes its sound
  // output together with its media player, so this follows that.
  static bool Silence();
};
