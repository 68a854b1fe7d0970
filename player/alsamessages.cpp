#include "alsamessages.h"

#include <dlfcn.h>

namespace {

// ALSA's error handler: file, line, function, error number, printf format.
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

void Drop(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// Looked up at run time rather than linked: the player itself has no use
// for ALSA. Done once, and never closed, so that the handler stays.
bool CAlsaMessages::Silence() {
  static const bool silenced = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return false;
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&Drop);
    return set != nullptr;
  }();
  return silenced;
}
