#pragma once
// ALSA's library prints every error it meets to standard error. Where no
// sound server answers, libVLC falls back to its ALSA output and, with no
// sound card behind it either, tries to open it again for every block it
// decodes: a dozen attempts and over a hundred lines a second, into the
// terminal or the session's journal. libVLC's own log has those failures
// already (COutputWatch counts them).

class CAlsaMessages {
 public:
  // Drops ALSA's messages for the rest of the process (the first call does
  // it, later ones tell the outcome); false when ALSA's library is not
  // there. The library is loaded here and kept: libVLC loads it only when
  // it falls back to ALSA, which can happen at any start of a stream (a
  // sound server that went away), and the handler must be in place first.
  static bool Silence();
};
