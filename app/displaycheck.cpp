#include "displaycheck.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "unixsocket.h"

namespace {
// A compositor answers at once; this only bounds one whose queue is full.
constexpr int kConnectSeconds = 2;
}  // namespace

CDisplayCheck::~CDisplayCheck() {
  if (x11_) XCloseDisplay(x11_);
}

bool CDisplayCheck::Choose() {
  const char* named = std::getenv("QT_QPA_PLATFORM");
  if (named && *named) {
    // A list ("wayland;xcb") is tried in its order until one platform starts.
    std::istringstream list(named);
    for (std::string entry; std::getline(list, entry, ';');)
      if (!entry.empty() && Usable(entry)) return true;
    return false;
  }
  bool x11 = X11Opens();
  bool wayland = WaylandAnswers();
  if (x11 != wayland) setenv("QT_QPA_PLATFORM", x11 ? "xcb" : "wayland", 1);
  return x11 || wayland;
}

bool CDisplayCheck::Usable(const std::string& entry) {
  std::string name = entry.substr(0, entry.find(':'));
  if (name == "xcb") return X11Opens();
  if (name.rfind("wayland", 0) == 0) return WaylandAnswers();
  // offscreen, minimal, vnc and the like need nothing to connect to first.
  return true;
}

bool CDisplayCheck::X11Opens() {
  if (x11_) return true;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  x11_ = XOpenDisplay(name);
  return x11_ != nullptr;
}

bool CDisplayCheck::WaylandAnswers() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name) return false;
  std::string path = *name ? name : "wayland-0";
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/') return false;
    path = std::string(runtime) + "/" + path;
  }
  int fd = CUnixSocket::Connect(path, kConnectSeconds);
  if (fd < 0) return false;
  close(fd);
  return true;
}
