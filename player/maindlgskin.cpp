// The main window's layout from the skin.
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "bitmaphelpers.h"
#include "commands.h"
#include "globals.h"
#include "maindlg.h"
#include "messageeditor.h"
#include "messageevent.h"
#include "messages.h"
#include "scrollline.h"
#include "skinbutton.h"
#include "skindlg.h"
#include "skinslider.h"
#include "stringtable.h"
#include "windowtimers.h"

namespace {

constexpr int kDefaultPosition = 300;
constexpr int kScrollInterval = 30;

// The skin's colour keys; a blue of 0 is raised to 1, as edit colours always were.
bool KeyColor(const char* key, bool raiseBlue, QColor* color) {
  int rgb[3];
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, key, rgb, 3)) return false;
  if (raiseBlue && rgb[2] == 0) rgb[2] = 1;
  *color = CSkinLayout::ToQColor(CSkinLayout::MakeColor(rgb[0], rgb[1], rgb[2]));
  return true;
}

}  // namespace

QString CMainDlg::SkinPath(const char* file) const { return QString::fromStdString("./Skins/" + layoutSkin_ + file); }

QRect CMainDlg::KeyRect(const char* key) const {
  int v[4];
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, key, v, 4)) return {};
  return QRect(v[0], v[1], v[2], v[3]);
}

bool CMainDlg::ApplySkin(const std::string& name, Placement placement, bool reload) {
  if (reload) {
    if (!CSkinLayout::Load(name)) return false;
    PostMessage(this, UM_PROGRAM_INFO);
    PostMessage(this, UM_PROGRAM_IMAGES);
  }
  layoutSkin_ = name;
  int width = 0, height = 0;
  if (!GetBitmapFileSize(SkinPath("/main_bg.bmp"), &width, &height)) return false;
  PlaceWindow(QSize(width, height), placement);
  SetTransparentColor(kKeyColor, true);
  PlaceControls();
  return true;
}

// Every layout reads the top-most option again, so a changed setting takes
// effect with the next skin. A skin change only resizes the window: it stays
// where the user left it.
void CMainDlg::PlaceWindow(const QSize& size, Placement placement) {
  int topMost = 0;
  SetTopMost(g_prefex.GetOptionTopMost(&topMost) && topMost);
  setFixedSize(size);
  if (placement == kKeepPlace) return;
  move(StoredPlace(size));
  placed_ = true;
  show();
}

// Where the log-in dialog left off, else where the window was last time;
// pulled back to fit at the right and bottom, while a negative place stays.
QPoint CMainDlg::StoredPlace(const QSize& size) const {
  uint32_t x = kDefaultPosition, y = kDefaultPosition;
  if (g_ptStartPos.x != -1) {
    x = static_cast<uint32_t>(g_ptStartPos.x), y = static_cast<uint32_t>(g_ptStartPos.y);
  } else {
    if (!g_prefex.GetPosX(&x)) x = kDefaultPosition;
    if (!g_prefex.GetPosY(&y)) y = kDefaultPosition;
  }
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  return {std::min(static_cast<int>(x), screen.width() - size.width()),
          std::min(static_cast<int>(y), screen.height() - size.height())};
}

void CMainDlg::SetTopMost(bool topMost) {
  topMost_ = topMost;
  if (topMost == windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
  // A new flag makes a new native window, which starts hidden.
  bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
  if (shown) show();
}

void CMainDlg::PlaceButton(CSkinButton* button, const char* key, const char* name, int kind, bool show) {
  int xy[2];
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, key, xy, 2)) {
    button->hide();
    return;
  }
  std::string up = std::string("/main_btn_") + name + "_up.bmp", down = std::string("/main_btn_") + name + "_dn.bmp";
  button->LoadBitmaps(SkinPath(up.c_str()), SkinPath(down.c_str()), QString(), kind, false);
  button->SetTransparentColor(kKeyColor);
  button->PlaceAt(xy[0], xy[1], show);
}

void CMainDlg::PlaceSlider() {
  int xy[2];
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, "[MAIN_VOLM]", xy, 2)) {
    volume_->hide();
    return;
  }
  volume_->SetBitmapChannel(SkinPath("/main_sld_vol_channel.bmp"), SkinPath("/main_sld_vol_channel_dn.bmp"), true,
                            kKeyColor, 0, 0);
  volume_->SetBitmapThumb(SkinPath("/main_sld_vol_thumb.bmp"), SkinPath("/main_sld_vol_thumb_dn.bmp"), true,
                          kKeyColor, 0, 0);
  volume_->SetRange(0, 100, false);
  volume_->SetPos(0);
  volume_->PlaceAt(xy[0], xy[1]);
}

void CMainDlg::PlaceControls() {
  message_->PlaceEdit(KeyRect("[MAIN_EDIT]"));
  QColor color;
  if (KeyColor("[MAIN_EDIT_COL]", true, &color)) message_->SetEditColor(color);
  if (KeyColor("[MAIN_LENG_COL]", true, &color)) message_->SetCounterColor(color);
  message_->PlaceCounter(KeyRect("[MAIN_LENG]"));

  QRect scroll = KeyRect("[MAIN_SCR]");
  scroll_->setVisible(!scroll.isNull());
  if (!scroll.isNull()) scroll_->setGeometry(scroll);
  if (KeyColor("[MAIN_SCR_COL]", false, &color)) {
    QColor c = color;
    scroll_->SetBkColor(CSkinLayout::MakeColor(c.red(), c.green(), c.blue()));
    scroll_->SetInterval(kScrollInterval);
    SetScrollText(LoadResString(120), QString());
  }

  struct {
    int id;
    const char* key;
    const char* name;
  } const places[] = {{cmd::kMini, "[MAIN_MINI]", "mini"}, {cmd::kHide, "[MAIN_HIDE]", "hide"},
                      {cmd::kClose, "[MAIN_CLOSE]", "close"}, {cmd::kInfo, "[MAIN_INFO]", "info"},
                      {cmd::kPlay, "[MAIN_PLAY]", "play"},   {cmd::kStop, "[MAIN_STOP]", "stop"},
                      {cmd::kMute, "[MAIN_MUTE]", "mute"},   {cmd::kView, "[MAIN_VIEW]", "view"},
                      {cmd::kSend, "[MAIN_SEND]", "send"}};
  for (const auto& p : places) {
    bool shownLater = p.id == cmd::kInfo || p.id == cmd::kView;
    int kind = p.id == cmd::kMute ? CSkinButton::kCheckBox : CSkinButton::kPushButton;
    PlaceButton(Button(p.id), p.key, p.name, kind, !shownLater);
  }
  viewAvailable_ = false;
  PlaceSlider();

  QRect home = KeyRect("[MAIN_LINK0]");
  if (!home.isNull()) homeArea_ = home;
}

void CMainDlg::ChangeSkin(const std::string& name) {
  g_bSkinChanging = 1;
  bool applied = ApplySkin(name, kKeepPlace, true);
  if (!applied) {
    g_strMessage = LoadResString(106);
    QMessageBox::warning(this, "Tobri", g_strMessage);
    // The current skin once more; if even that fails, stay as we are.
    ApplySkin(g_strSkinName, kKeepPlace, true);
  } else {
    g_strSkinName = name;
    g_prefex.SetSkin(name);
  }
  layoutSkin_ = g_strSkinName;
  timers_->Set(kSkinAppliedTimer, 100);
  g_bSkinChanging = 0;
  update();
}

// The chooser may already have applied skins by double clicks; its OK asks for one more.
void CMainDlg::ChooseSkin() {
  CSkinDlg chooser(this);
  chooser.exec();
  update();
  const std::string& name = chooser.GetChosenName();
  if (chooser.GetResult() != 1 || name.empty()) return;
  if (QString::fromStdString(name).compare(QString::fromStdString(g_strSkinName), Qt::CaseInsensitive) == 0) return;
  // In the mini window's states the name is the mini window's to apply; there is no mini window yet.
  if (g_nWindowState == 0 || g_nWindowState == 1) ChangeSkin(name);
}
