#pragma once
// Lays a window's controls out from the current layout text (g_strSkinInfo)
// with the bitmaps of the skin being applied. The main and the mini window
// name the same kinds of keys ("[MAIN_PLAY]", "[MINI_PLAY]") and files
// ("/main_btn_play_up.bmp", "/mini_btn_play_up.bmp"); a missing key hides
// its control.

#include <QColor>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

class CScrollLine;
class CSkinButton;
class CSkinSlider;
class QWidget;

class CSkinPlacer {
 public:
  explicit CSkinPlacer(std::string skin) : skin_(std::move(skin)) {}

  // A window's button before any skin: hidden, with its tool tip (a
  // string-table id). The first skin pass places it.
  static CSkinButton* MakeButton(int id, int tooltip, QWidget* parent);
  static CSkinButton* FindButton(const std::vector<CSkinButton*>& buttons, int id);

  // "./Skins/<skin><file>".
  QString Path(const std::string& file) const;
  // A four-value key (x, y, width, height); null when missing.
  static QRect Rect(const char* key);
  // A four-value key as an area of `window`: what lies outside the window is
  // never seen, so it is cut off before it can cost anything. Null when the
  // key is missing, its size is not positive or nothing of it is inside.
  static QRect Area(const char* key, const QWidget* window);
  // A three-value colour key; a blue of 0 is raised to 1 where `raiseBlue`,
  // as edit colours always were.
  static bool Color(const char* key, bool raiseBlue, QColor* color);

  // `files` is the bitmaps' common start, "/main_btn_play": "_up.bmp" and
  // "_dn.bmp" follow. Shown at the key's place unless `show` is false.
  bool PlaceButton(CSkinButton* button, const char* key, const std::string& files, int kind, bool show) const;
  // `files` is the start of the four bitmaps, "/main_sld_vol": channel and thumb, up and down.
  bool PlaceSlider(CSkinSlider* slider, const char* key, const std::string& files) const;
  // Places (on top) the line in its area, or hides it when there is none;
  // true when the colour key gave its colour, which also sets the scrolling pace.
  static bool PlaceScroll(CScrollLine* scroll, const char* rectKey, const char* colorKey);

 private:
  std::string skin_;
};
