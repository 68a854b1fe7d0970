#include "alsamessages.h"

#include <dlfcn.h>

namespace {

// ALSA's error handler: file, line, function, error number, printf format.
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

void Drop(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// Looked up at run time rather than linked: the player does not need ALSA
// when libVLC plays through the sound server.
bool CAlsaMessages::Silence() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) return false;
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(&Drop);
  dlclose(alsa);
  return set != nullptr;
}
