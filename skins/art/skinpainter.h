#pragma once
// Writes a whole skin folder: every background, button, check box, slider,
// character and frame bitmap the windows name, and skininfo.ini, from the
// skin's look and layout.

#include <QImage>
#include <QString>
#include <string>

#include "look.h"

struct TSkinPart;
struct TSkinWindow;

class CSkinPainter {
 public:
  // `layout` is the skininfo.ini text; any line ends will do.
  CSkinPainter(const CLook& look, const QString& layout);

  // Writes the skin into `folder`; false, with a message on stderr, when the
  // look lacks something a window needs or a file cannot be written.
  bool Write(const QString& folder);
  // Writes only the files of one window (the program's own fallback
  // windows are drawn this way).
  bool WriteWindow(const TSkinWindow& window, const QString& folder);

 private:
  bool WritePart(const TSkinPart& part, const QImage& background, const QString& folder);
  bool WriteButton(const TSkinPart& part, const QImage& background, const QString& folder);
  bool WriteSlider(const TSkinPart& part, const QImage& background, const QString& folder);
  bool WriteCharacter(const QString& folder);
  bool WriteChoice(const QString& folder);
  QImage Banner() const;
  bool Fail(const QString& why) const;

  const CLook& look_;
  std::string layout_;  // with CR LF line ends, as the player reads it
};
