// The main window's layout from the skin.
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "bitmaphelpers.h"
#include "character.h"
#include "commands.h"
#include "globals.h"
#include "linkarea.h"
#include "maindlg.h"
#include "messageeditor.h"
#include "messageevent.h"
#include "messages.h"
#include "scrollline.h"
#include "skinbitmap.h"
#include "skinbutton.h"
#include "skincheck.h"
#include "skindlg.h"
#include "skinplacer.h"
#include "skinslider.h"
#include "stringids.h"
#include "stringtable.h"
#include "taborder.h"
#include "windowtimers.h"

namespace {
constexpr int kDefaultPosition = 300;
}  // namespace

QString CMainDlg::SkinPath(const char* file) const { return QString::fromStdString("./Skins/" + layoutSkin_ + file); }

bool CMainDlg::ApplySkin(const std::string& name, EPlacement placement, bool reload) {
  character_->BeforeSkin();
  if (reload) {
    if (!CSkinLayout::Read(name, &g_strSkinInfo)) return false;
    PostMessage(this, UM_PROGRAM_INFO);
    PostMessage(this, UM_PROGRAM_IMAGES);
  }
  layoutSkin_ = name;
  QImage background = CSkinBitmap::Read(SkinPath("/main_bg.bmp"));
  if (background.isNull()) return false;
  background_ = background;
  PlaceWindow(background.size(), placement);
  SetTransparentColor(kKeyColor, true);
  PlaceControls();
  return true;
}

// Every layout reads the top-most option again, so a changed setting takes
// effect with the next skin. A skin change only resizes the window: it stays
// where the user left it, as far as its new size lets it stay on the screen.
void CMainDlg::PlaceWindow(const QSize& size, EPlacement placement) {
  int topMost = 0;
  SetTopMost(g_prefex.GetOptionTopMost(&topMost) && topMost);
  setFixedSize(size);
  if (placement == kKeepPlace) {
    if (placed_) move(KeepOnScreen(pos(), size));
    return;
  }
  move(StoredPlace(size));
  placed_ = true;
  show();
}

// Where the log-in dialog left off, else where the window was last time;
// brought onto the screen, or the first start's place when no screen shows
// that place any more.
QPoint CMainDlg::StoredPlace(const QSize& size) const {
  uint32_t x = kDefaultPosition, y = kDefaultPosition;
  if (g_ptStartPos.x != -1) {
    x = static_cast<uint32_t>(g_ptStartPos.x), y = static_cast<uint32_t>(g_ptStartPos.y);
  } else {
    if (!g_prefex.GetPosX(&x)) x = kDefaultPosition;
    if (!g_prefex.GetPosY(&y)) y = kDefaultPosition;
  }
  const QPoint fallback(kDefaultPosition, kDefaultPosition);
  return PlaceFromSettings(QPoint(static_cast<int>(x), static_cast<int>(y)), size, fallback);
}

void CMainDlg::SetTopMost(bool topMost) {
  topMost_ = topMost;
  KeepOnTop(topMost);
}

void CMainDlg::PlaceControls() {
  CSkinPlacer placer(layoutSkin_);
  message_->PlaceEdit(CSkinPlacer::Area("[MAIN_EDIT]", this));
  QColor color;
  if (CSkinPlacer::Color("[MAIN_EDIT_COL]", true, &color)) message_->SetEditColor(color);
  if (CSkinPlacer::Color("[MAIN_LENG_COL]", true, &color)) message_->SetCounterColor(color);
  message_->PlaceCounter(CSkinPlacer::Area("[MAIN_LENG]", this));
  if (CSkinPlacer::PlaceScroll(scroll_, "[MAIN_SCR]", "[MAIN_SCR_COL]"))
    SetScrollText(LoadResString(str::kWelcome), QString());

  struct {
    int id;
    const char* key;
    const char* files;
  } const places[] = {{cmd::kMini, "[MAIN_MINI]", "/main_btn_mini"},    {cmd::kHide, "[MAIN_HIDE]", "/main_btn_hide"},
                      {cmd::kClose, "[MAIN_CLOSE]", "/main_btn_close"}, {cmd::kInfo, "[MAIN_INFO]", "/main_btn_info"},
                      {cmd::kPlay, "[MAIN_PLAY]", "/main_btn_play"},    {cmd::kStop, "[MAIN_STOP]", "/main_btn_stop"},
                      {cmd::kMute, "[MAIN_MUTE]", "/main_btn_mute"},    {cmd::kView, "[MAIN_VIEW]", "/main_btn_view"},
                      {cmd::kSend, "[MAIN_SEND]", "/main_btn_send"}};
  for (const auto& p : places) {
    bool shownLater = p.id == cmd::kInfo || p.id == cmd::kView;
    int kind = p.id == cmd::kMute ? CSkinButton::kCheckBox : CSkinButton::kPushButton;
    placer.PlaceButton(Button(p.id), p.key, p.files, kind, !shownLater);
  }
  viewAvailable_ = false;
  placer.PlaceSlider(volume_, "[MAIN_VOLM]", "/main_sld_vol");

  QRect home = CSkinPlacer::Rect("[MAIN_LINK0]");
  if (!home.isNull()) homeArea_ = home;
  home_->PlaceAt(homeArea_ & rect());
  character_->ApplySkin(layoutSkin_);
  SetReadingOrder(this);
}

// A skin is checked as a whole before any of it is read into the windows:
// one that fails leaves the skin in force, and is never stored.
void CMainDlg::ChangeSkin(const std::string& name) {
  const std::string layout = g_strSkinInfo;
  g_bSkinChanging = 1;
  bool applied = CSkinCheck::Usable(name) && ApplySkin(name, kKeepPlace, true);
  if (!applied) {
    SayFilesMissing(this, kSkinStays);
    // The current skin once more; if even that fails, stay as we are, with
    // the current skin's layout text.
    if (!ApplySkin(g_strSkinName, kKeepPlace, true)) g_strSkinInfo = layout;
  } else {
    g_strSkinName = name;
    g_prefex.SetSkin(name);
  }
  layoutSkin_ = g_strSkinName;
  timers_->Set(kSkinAppliedTimer, kSkinAppliedDelayMs);
  g_bSkinChanging = 0;
  update();
}

// The chooser may already have applied skins by double clicks; its OK asks for one more.
void CMainDlg::ChooseSkin() {
  // While the mini window shows, the chooser is its and stands beside it.
  CSkinDlg chooser(PlayerWindow());
  chooser.exec();
  update();
  const std::string& name = chooser.GetChosenName();
  if (chooser.GetResult() != 1 || name.empty()) return;
  if (QString::fromStdString(name).compare(QString::fromStdString(g_strSkinName), Qt::CaseInsensitive) == 0) return;
  if (!MiniActive()) {
    ChangeSkin(name);
  } else if (mini_) {
    CMessageEvent apply(UM_MINI_APPLY_SKIN);
    apply.wText = QString::fromStdString(name);
    SendMessage(mini_, apply);
  }
}
