#pragma once
// Everything a skin must hold: for each skinned window its background file
// and the layout keys it reads, with the bitmaps each control loads. The
// preview, the skin generator and the skin checks all walk this one list.

#include <string>
#include <vector>

enum class EPart {
  kButton,     // x, y; "<stem>_up.bmp" and "<stem>_dn.bmp"
  kCheckBox,   // the same files: up = off, down = on
  kSlider,     // x, y; "<stem>_channel[_dn].bmp", "<stem>_thumb[_dn].bmp"
  kEdit,       // x, y, w, h: an edit box
  kText,       // x, y, w, h: a line of text
  kScroll,     // x, y, w, h: the news line
  kList,       // x, y, w, h: the skin list
  kArea,       // x, y, w, h: a clickable or drawing area
  kAnimation,  // x, y, w, h, frames, period
  kPicture,    // x, y: a button showing a downloaded picture of a fixed size
  kViewer,     // x, y: the video, always kVideoWidth x kVideoHeight
  kColour,     // r, g, b
};

struct TSkinPart {
  const char* key;
  EPart kind;
  const char* stem = nullptr;  // file stem for buttons, check boxes and sliders
  int width = 0, height = 0;   // fixed size of pictures and video
};

struct TSkinWindow {
  const char* name;        // the file prefix without "_": "main", "mini", ...
  const char* background;  // "/main_bg.bmp"
  std::vector<TSkinPart> parts;
};

class CSkinCatalogue {
 public:
  static constexpr int kVideoWidth = 320, kVideoHeight = 240;
  // Programme pictures and the event banner as the service draws them.
  static constexpr int kPictureWidth = 100, kPictureHeight = 60;
  static constexpr int kBannerWidth = 200, kBannerHeight = 50;
  static constexpr int kChoiceSize = 64;  // the chooser's preview picture
  static constexpr int kMaxFrames = 99;   // frame files carry two digits

  static const std::vector<TSkinWindow>& Windows();
  static const TSkinWindow* Window(const std::string& name);
  // The part whose key or stem is `name`, or null.
  static const TSkinPart* Part(const std::string& name);
  // How many values the key of a part of this kind has.
  static int ValueCount(EPart kind);
  // Files a part loads, each starting with "/".
  static std::vector<std::string> PartFiles(const TSkinPart& part);
  // Files besides the windows' own: the character and the chooser picture.
  static std::vector<std::string> ExtraFiles();
  // "/main_tobriG_01.bmp" for frame 1.
  static std::string FrameFile(int frame);
};
