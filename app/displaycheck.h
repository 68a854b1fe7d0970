#pragma once
// Whether the windows can be shown at all, decided before the toolkit
// starts: Qt aborts the whole process when the platform it picked cannot
// connect, and the log would never say why the player did not come up.

#include <string>

struct _XDisplay;

class CDisplayCheck {
 public:
  CDisplayCheck() = default;
  // Closes the X connection the check opened. Keep the object until Qt has
  // connected: an X server whose last client leaves starts over, and
  // refuses connections while it does.
  ~CDisplayCheck();
  CDisplayCheck(const CDisplayCheck&) = delete;
  CDisplayCheck& operator=(const CDisplayCheck&) = delete;

  // True when the platform Qt is going to use can be opened. Of the
  // platforms named in QT_QPA_PLATFORM only X11 and Wayland are tried, the
  // others are taken as they are. With none named and only one of the two
  // answering, that one is named, so that Qt does not pick the other.
  bool Choose();

  // $DISPLAY names an X server that lets us in.
  bool X11Opens();
  // $WAYLAND_DISPLAY names a compositor socket that takes a connection.
  static bool WaylandAnswers();

 private:
  // One entry of QT_QPA_PLATFORM, such as "xcb" or "wayland:option".
  bool Usable(const std::string& entry);

  _XDisplay* x11_ = nullptr;
};
