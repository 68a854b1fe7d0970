/*
 * Places buttons, sliders and the scroll line from keys read out of g_strSkinInfo, building bitmap
 * paths under the skin named at construction. Rect, Area and Color are the shared key readers. A
 * button or slider whose position key is missing is hidden and reported as false. The scroll line
 * is shown only where its area lies inside its parent.
 */
#include "skinplacer.h"

#include <QWidget>

#include "bitmaphelpers.h"
#include "globals.h"
#include "scrollline.h"
#include "skinbutton.h"
#include "skinlayout.h"
#include "skinslider.h"
#include "stringtable.h"

namespace {
constexpr int kScrollInterval = 30;
constexpr int kVolumeMax = 100;
}  // namespace

CSkinButton* CSkinPlacer::MakeButton(int id, int tooltip, QWidget* parent) {
  auto* button = new CSkinButton(id, parent);
  button->setToolTip(LoadResString(tooltip));
  button->hide();
  return button;
}

CSkinButton* CSkinPlacer::FindButton(const std::vector<CSkinButton*>& buttons, int id) {
  for (CSkinButton* b : buttons)
    if (b->GetDlgCtrlID() == id) return b;
  return nullptr;
}

QString CSkinPlacer::Path(const std::string& file) const { return QString::fromStdString("./Skins/" + skin_ + file); }

QRect CSkinPlacer::Rect(const char* key) {
  int v[4];
  // A failed read may leave part of v written; returning a null rect discards it.
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, key, v, 4)) return {};
  return QRect(v[0], v[1], v[2], v[3]);
}

QRect CSkinPlacer::Area(const char* key, const QWidget* window) {
  QRect area = Rect(key);
  // QRect's intersection would turn a negative size round into an area.
  if (area.isEmpty()) return {};
  // For example, an area of (300, 10, 50, 20) in a window 320 wide becomes (300, 10, 20, 20).
  if (window) area &= window->rect();
  return area.isEmpty() ? QRect() : area;
}

bool CSkinPlacer::Color(const char* key, bool raiseBlue, QColor* color) {
  int rgb[3];
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, key, rgb, 3)) return false;
  if (raiseBlue && rgb[2] == 0) rgb[2] = 1;
  *color = CSkinLayout::ToQColor(CSkinLayout::MakeColor(rgb[0], rgb[1], rgb[2]));
  return true;
}

bool CSkinPlacer::PlaceButton(CSkinButton* button, const char* key, const std::string& files, int kind,
                              bool show) const {
  int xy[2];
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, key, xy, 2)) {
    button->hide();
    return false;
  }
  // The bitmaps are loaded and keyed before the button is moved, so it is placed already showing
  // the new skin's pictures.
  button->LoadBitmaps(Path(files + "_up.bmp"), Path(files + "_dn.bmp"), QString(), kind, false);
  button->SetTransparentColor(kKeyColor);
  button->PlaceAt(xy[0], xy[1], show);
  return true;
}

bool CSkinPlacer::PlaceSlider(CSkinSlider* slider, const char* key, const std::string& files) const {
  int xy[2];
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, key, xy, 2)) {
    slider->hide();
    return false;
  }
  slider->SetBitmapChannel(Path(files + "_channel.bmp"), Path(files + "_channel_dn.bmp"), true, kKeyColor, 0, 0);
  slider->SetBitmapThumb(Path(files + "_thumb.bmp"), Path(files + "_thumb_dn.bmp"), true, kKeyColor, 0, 0);
  // Each placement resets the range to 0..kVolumeMax and the thumb to 0, so any position set
  // before this call is lost.
  slider->SetRange(0, kVolumeMax, false);
  slider->SetPos(0);
  slider->PlaceAt(xy[0], xy[1]);
  return true;
}

bool CSkinPlacer::PlaceScroll(CScrollLine* scroll, const char* rectKey, const char* colorKey) {
  QRect place = Area(rectKey, scroll->parentWidget());
  // Visibility follows the area alone. A missing colour key still leaves the line placed and
  // shown; only its background colour and interval are then left as they were.
  scroll->setVisible(!place.isNull());
  if (!place.isNull()) {
    scroll->setGeometry(place);
    scroll->raise();
  }
  QColor color;
  if (!Color(colorKey, false, &color)) return false;
  // The colour is turned back into a COLORREF from the QColor that Color built.
  scroll->SetBkColor(CSkinLayout::MakeColor(color.red(), color.green(), color.blue()));
  scroll->SetInterval(kScrollInterval);
  return true;
}
