/*
 * Lists, as constant data, the windows of a skin: each window's name, background file and the
 * layout keys of its parts. Each part has a kind and, for buttons, check boxes and sliders, the
 * file stem its bitmaps are named from. The lookups walk this list in order and return pointers
 * into it, which stay valid for the program's run. The remaining functions derive file names and
 * value counts from a part's kind and stem alone.
 */
#include "skincatalogue.h"

#include <cstdio>

namespace {

using K = EPart;
// Fixed sizes for picture and viewer parts, given as each such part's last two fields.
constexpr int kPw = CSkinCatalogue::kPictureWidth, kPh = CSkinCatalogue::kPictureHeight;
constexpr int kBw = CSkinCatalogue::kBannerWidth, kBh = CSkinCatalogue::kBannerHeight;
constexpr int kVw = CSkinCatalogue::kVideoWidth, kVh = CSkinCatalogue::kVideoHeight;

// No key or stem appears twice, so Part finds at most one part for any name even though it
// searches every window.
const std::vector<TSkinWindow> kWindows = {
    {"main",
     "/main_bg.bmp",
     {{"[MAIN_EDIT]", K::kEdit},
      {"[MAIN_EDIT_COL]", K::kColour},
      {"[MAIN_LENG]", K::kText},
      {"[MAIN_LENG_COL]", K::kColour},
      {"[MAIN_SCR]", K::kScroll},
      {"[MAIN_SCR_COL]", K::kColour},
      {"[MAIN_MINI]", K::kButton, "main_btn_mini"},
      {"[MAIN_HIDE]", K::kButton, "main_btn_hide"},
      {"[MAIN_CLOSE]", K::kButton, "main_btn_close"},
      {"[MAIN_INFO]", K::kButton, "main_btn_info"},
      {"[MAIN_PLAY]", K::kButton, "main_btn_play"},
      {"[MAIN_STOP]", K::kButton, "main_btn_stop"},
      {"[MAIN_MUTE]", K::kCheckBox, "main_btn_mute"},
      {"[MAIN_VOLM]", K::kSlider, "main_sld_vol"},
      {"[MAIN_VIEW]", K::kButton, "main_btn_view"},
      {"[MAIN_SEND]", K::kButton, "main_btn_send"},
      {"[MAIN_TOBRI]", K::kArea},
      {"[MAIN_TOBRI_G]", K::kAnimation},
      {"[MAIN_LINK0]", K::kArea},
      {"[MAIN_LINK1]", K::kPicture, nullptr, kPw, kPh},
      {"[MAIN_LINK2]", K::kPicture, nullptr, kPw, kPh},
      {"[MAIN_LINK3]", K::kPicture, nullptr, kBw, kBh},
      {"[MENU_COL]", K::kColour}}},
    {"mini",
     "/mini_bg.bmp",
     {{"[MINI_SCR]", K::kScroll},
      {"[MINI_SCR_COL]", K::kColour},
      {"[MINI_MAIN]", K::kButton, "mini_btn_main"},
      {"[MINI_HIDE]", K::kButton, "mini_btn_hide"},
      {"[MINI_CLOSE]", K::kButton, "mini_btn_close"},
      {"[MINI_INFO]", K::kButton, "mini_btn_info"},
      {"[MINI_PLAY]", K::kButton, "mini_btn_play"},
      {"[MINI_STOP]", K::kButton, "mini_btn_stop"},
      {"[MINI_MUTE]", K::kCheckBox, "mini_btn_mute"},
      {"[MINI_VOLM]", K::kSlider, "mini_sld_vol"},
      {"[MINI_VIEW]", K::kButton, "mini_btn_view"},
      {"[MINI_LINK]", K::kArea}}},
    {"log",
     "/log_bg.bmp",
     {{"[LOG_ID]", K::kEdit},
      {"[LOG_ID_COL]", K::kColour},
      {"[LOG_PW]", K::kEdit},
      {"[LOG_PW_COL]", K::kColour},
      {"[LOG_SAVE]", K::kCheckBox, "log_chk_save"},
      {"[LOG_OK]", K::kButton, "log_btn_ok"},
      {"[LOG_CANCEL]", K::kButton, "log_btn_cancel"},
      {"[LOG_FIND]", K::kButton, "log_btn_find"},
      {"[LOG_MEMBER]", K::kButton, "log_btn_member"},
      {"[LOG_WAIT]", K::kArea}}},
    {"set",
     "/set_bg.bmp",
     {{"[SET_AUTO]", K::kCheckBox, "set_chk_auto"},
      {"[SET_TOP]", K::kCheckBox, "set_chk_top"},
      {"[SET_SCHEDULE]", K::kCheckBox, "set_chk_schedule"},
      {"[SET_SCHEVIEW]", K::kButton, "set_btn_schedule"},
      {"[SET_OK]", K::kButton, "set_btn_ok"},
      {"[SET_CANCEL]", K::kButton, "set_btn_cancel"}}},
    {"sch",
     "/sch_bg.bmp",
     {{"[SCH_OK]", K::kButton, "sch_btn_ok"},
      {"[SCH_CANCEL]", K::kButton, "sch_btn_cancel"},
      {"[SCH_VIEW]", K::kButton, "sch_btn_view"}}},
    {"skin",
     "/skin_bg.bmp",
     {{"[SKIN_OK]", K::kButton, "skin_btn_ok"},
      {"[SKIN_CANCEL]", K::kButton, "skin_btn_cancel"},
      {"[SKIN_LIST]", K::kList},
      {"[SKIN_LIST_COL]", K::kColour}}},
    {"info",
     "/info_bg.bmp",
     {{"[INFO_TITLE]", K::kText},
      {"[INFO_TITLE_COL]", K::kColour},
      {"[INFO_EDIT]", K::kEdit},
      {"[INFO_EDIT_COL]", K::kColour},
      {"[INFO_CLOSE]", K::kButton, "info_btn_close"}}},
    {"about",
     "/about_bg.bmp",
     {{"[ABOUT_OK]", K::kButton, "about_btn_ok"}, {"[ABOUT_EDIT]", K::kText}, {"[ABOUT_LINK]", K::kArea}}},
    {"view",
     "/view_bg.bmp",
     {{"[VIEW_VIEWER]", K::kViewer, nullptr, kVw, kVh}, {"[VIEW_CLOSE]", K::kButton, "view_btn_close"}}},
};

}  // namespace

const std::vector<TSkinWindow>& CSkinCatalogue::Windows() { return kWindows; }

// Linear search; null when no window has that name.
const TSkinWindow* CSkinCatalogue::Window(const std::string& name) {
  for (const TSkinWindow& window : kWindows)
    if (name == window.name) return &window;
  return nullptr;
}

const TSkinPart* CSkinCatalogue::Part(const std::string& name) {
  for (const TSkinWindow& window : kWindows)
    for (const TSkinPart& part : window.parts)
      if (name == part.key || (part.stem && name == part.stem)) return &part;
  return nullptr;
}

// How many values a part's layout entry holds. A button such as [MAIN_PLAY] takes 2, a colour 3
// and the animation 6. Kinds not listed, such as edit, text, scroll, area and list, take 4.
int CSkinCatalogue::ValueCount(EPart kind) {
  switch (kind) {
    case EPart::kButton:
    case EPart::kCheckBox:
    case EPart::kSlider:
    case EPart::kPicture:
    case EPart::kViewer: return 2;
    case EPart::kColour: return 3;
    case EPart::kAnimation: return 6;
    default: return 4;
  }
}

std::vector<std::string> CSkinCatalogue::PartFiles(const TSkinPart& part) {
  // Every button, check box and slider in the list has a stem. Stem main_btn_play gives
  // "/main_btn_play_up.bmp" and "/main_btn_play_dn.bmp".
  std::string stem = part.stem ? std::string("/") + part.stem : "";
  if (part.kind == EPart::kButton || part.kind == EPart::kCheckBox) return {stem + "_up.bmp", stem + "_dn.bmp"};
  // A slider has four files: its channel and thumb, each in an up and a down form.
  if (part.kind == EPart::kSlider)
    return {stem + "_channel.bmp", stem + "_channel_dn.bmp", stem + "_thumb.bmp", stem + "_thumb_dn.bmp"};
  // Other kinds have no bitmap files of their own here.
  return {};
}

std::vector<std::string> CSkinCatalogue::ExtraFiles() {
  // Files that belong to no single part, so PartFiles never names them.
  return {"/tobri_big.bmp", "/tobri_small.bmp", "/event_null.bmp", "/choice.bmp"};
}

std::string CSkinCatalogue::FrameFile(int frame) {
  char name[32];
  // %.2d pads to at least two digits: frame 3 gives "/main_tobriG_03.bmp" and frame 12 gives
  // "/main_tobriG_12.bmp". 32 bytes hold the name for any int.
  std::snprintf(name, sizeof name, "/main_tobriG_%.2d.bmp", frame);
  return name;
}
