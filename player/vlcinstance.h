#pragma once
// The libVLC instance the player's engine plays on. Making one loads
// libVLC's modules, which takes a good part of a second where libVLC has no
// plugin cache; so the program starts making it on a thread of its own as
// soon as it knows it will play (Prepare, while the log-in runs), and the
// engine takes it when the main window makes the player control (Take).

#include <string>
#include <vector>

struct libvlc_instance_t;

class CVlcInstance {
 public:
  // What the player tells libVLC.
  static std::vector<std::string> Arguments();
  // Starts making an instance with Arguments() on a thread; nothing when
  // one is being made or waits to be taken already.
  static void Prepare();
  // The prepared instance, once it is made, or else a new one; null when
  // libVLC cannot start. The caller releases it.
  static libvlc_instance_t* Take();
  // Releases a prepared instance that nobody took.
  static void Discard();
  // Whether an instance is being made or waits to be taken.
  static bool Waiting();
  // An instance with Arguments() and then `extra`, made here and now.
  static libvlc_instance_t* Make(const std::vector<std::string>& extra = {});
};
