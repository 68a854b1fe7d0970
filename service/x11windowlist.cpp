/*
 * A display connection of its own is opened, and the window tree is walked from the root two
 * levels deep, comparing each window's title with the text and stopping at the first match. A
 * title comes from _NET_WM_NAME as UTF-8, or from WM_NAME when that is missing or empty. X errors
 * are silenced only for the search, and the previous handler is restored before the display is
 * closed.
 */
#include "x11windowlist.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::string WindowName(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::string name;
  // The length of 4096 is counted in 32-bit units; with 8-bit data, count is the number of bytes
  // taken.
  if (XGetWindowProperty(display, window, netName, 0, 4096, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data && count)
    name.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  if (!name.empty()) return name;
  char* plain = nullptr;
  if (XFetchName(display, window, &plain) && plain) {
    name = plain;
    XFree(plain);
  }
  return name;
}

bool SearchTree(Display* display, Window window, const std::string& text, int depth) {
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    found = WindowName(display, children[i]).find(text) != std::string::npos;
    if (!found && depth > 0) found = SearchTree(display, children[i], text, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

// Windows may vanish while we look at them.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool CX11WindowList::AnyTitleContains(const std::string& text) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  auto previous = XSetErrorHandler(IgnoreXErrors);
  bool found = SearchTree(display, DefaultRootWindow(display), text, 1);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}
