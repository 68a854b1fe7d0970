#include "soundwatch.h"

#include <cmath>
#include <thread>

namespace {
// Quieter than this is nothing (about -120 dB); the player's quietest
// volume is far above it.
constexpr float kSilence = 1e-6f;
constexpr std::chrono::milliseconds kPoll{5};
}  // namespace

CSoundWatch::CSoundWatch(const std::filesystem::path& raw) : in_(raw, std::ios::binary) {}

bool CSoundWatch::ReadOn() {
  bool sound = false;
  float samples[4096];
  for (;;) {
    in_.read(reinterpret_cast<char*>(samples), sizeof samples);
    const std::streamsize got = in_.gcount();
    for (std::streamsize i = 0; i < got / static_cast<std::streamsize>(sizeof(float)); ++i)
      sound = sound || std::fabs(samples[i]) > kSilence;
    if (in_) continue;
    // At the end of what the recorder has written so far; a sample it has
    // written in part is read again, whole, next time.
    in_.clear();
    in_.seekg(-(got % static_cast<std::streamsize>(sizeof(float))), std::ios::cur);
    return sound;
  }
}

double CSoundWatch::WaitForSound(Clock::time_point since, std::chrono::milliseconds limit) {
  for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(kPoll))
    if (ReadOn()) return std::chrono::duration<double>(Clock::now() - since).count();
  return -1;
}

double CSoundWatch::WaitForSilence(Clock::time_point since, std::chrono::milliseconds quiet,
                                   std::chrono::milliseconds limit) {
  Clock::time_point lastSound = Clock::now();
  for (auto deadline = lastSound + limit; Clock::now() < deadline; std::this_thread::sleep_for(kPoll)) {
    if (ReadOn())
      lastSound = Clock::now();
    else if (Clock::now() - lastSound >= quiet)
      return std::chrono::duration<double>(lastSound - since).count();
  }
  return -1;
}
