#include "vlcinstance.h"

#include <vlc/vlc.h>

#include <future>
#include <mutex>

namespace {

// The network caching is what a Play waits for before the first sound;
// 300 ms is the least that still rides out a network that holds packets
// back by up to 300 ms (libVLC's own 1000 ms make every Play a second
// slower). The SoX resampler, which libVLC runs even at equal rates to
// follow the clock, costs half the CPU of libVLC's default one at no loss
// of quality.
const char* const kArguments[] = {
    "--no-video-title-show",
    "--no-xlib",
    "--quiet",
    "--no-stats",
    "--no-osd",
    "--no-snapshot-preview",
    "--network-caching=300",
    "--audio-resampler=soxr",
};

std::mutex g_lock;
std::future<libvlc_instance_t*> g_prepared;

}  // namespace

std::vector<std::string> CVlcInstance::Arguments() { return {std::begin(kArguments), std::end(kArguments)}; }

libvlc_instance_t* CVlcInstance::Make(const std::vector<std::string>& extra) {
  std::vector<std::string> all = Arguments();
  all.insert(all.end(), extra.begin(), extra.end());
  std::vector<const char*> argv;
  for (const std::string& a : all) argv.push_back(a.c_str());
  return libvlc_new(static_cast<int>(argv.size()), argv.data());
}

void CVlcInstance::Prepare() {
  std::lock_guard lock(g_lock);
  if (!g_prepared.valid()) g_prepared = std::async(std::launch::async, [] { return Make(); });
}

libvlc_instance_t* CVlcInstance::Take() {
  std::unique_lock lock(g_lock);
  if (!g_prepared.valid()) {
    lock.unlock();
    return Make();
  }
  return g_prepared.get();
}

void CVlcInstance::Discard() {
  std::lock_guard lock(g_lock);
  if (!g_prepared.valid()) return;
  if (libvlc_instance_t* unused = g_prepared.get()) libvlc_release(unused);
}

bool CVlcInstance::Waiting() {
  std::lock_guard lock(g_lock);
  return g_prepared.valid();
}
