#pragma once
// Ending the program at any moment. Close, a signal or the end of the
// desktop session can come while a request waits, a message box asks or a
// modal window runs further down the stack. Request() ends every wait at
// once (each returns as a failure), closes the modal windows and menus that
// are open and any that open while the stack unwinds. The window that ends
// the program stores its state once control is back in the outermost loop,
// where nothing it deletes can still be in use.

class CProgramEnd {
 public:
  static void Request();
  static bool Requested();
  // The window that asked for the end is gone: windows made after it (a
  // test's next one) wait and ask as usual again.
  static void Clear();
};
