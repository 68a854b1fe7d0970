#pragma once
// The program's own resources by id: fallback bitmaps, icons, the menu
// images and the click sound, compiled into the program.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "resourceids.h"

class CResources {
 public:
  // Null when there is no bitmap of that id.
  static QImage Bitmap(int id);
  // The layout text of the program's own windows, with the CR LF line ends
  // a skin's layout file has.
  static std::string FallbackLayout();
  static QIcon Icon(int id);
  // The WAV file's bytes, and a path Qt's file classes can open.
  static QByteArray Wave(int id);
  static QString WavePath(int id);
  // The menu image of a command (16 x 15), null for a command without one.
  static QImage ToolBarImage(int commandId);
  // The commands of the tool-bar's slots, in order.
  static const std::vector<int>& ToolBarCommands();

  static constexpr int kToolBarImageWidth = 16, kToolBarImageHeight = 15;
};
