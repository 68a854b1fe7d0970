#pragma once
// The character's click sound: the program's own WAV resource, played as
// desktop programs play their event sounds, through libcanberra to the
// sound server. It is mixed over the radio, at the system's volume for
// event sounds, and nothing waits for it to end. Without a sound server
// nothing is heard, and nothing else happens.

#include <memory>

class CPrivateFile;
struct ca_context;

class CClickSound {
 public:
  explicit CClickSound(int resourceId);
  ~CClickSound();
  CClickSound(const CClickSound&) = delete;
  CClickSound& operator=(const CClickSound&) = delete;

  // Starts the sound; false when it cannot be played.
  bool Play();

 private:
  bool Prepare();

  int resourceId_;
  // The sound library opens sounds by file name, so the resource is
  // written out once, to a file of this user's alone.
  std::unique_ptr<CPrivateFile> file_;
  ca_context* context_ = nullptr;
};
