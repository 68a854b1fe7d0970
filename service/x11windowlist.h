#pragma once
// The titles of the X11 desktop's top-level windows (kept apart from Qt:
// Xlib's macros clash with Qt's names).
#include <string>

class CX11WindowList {
 public:
  // True when a top-level window (or, under a reparenting window manager,
  // a window one level below) has a title holding `text` (UTF-8). False
  // without a display.
  static bool AnyTitleContains(const std::string& text);
};
