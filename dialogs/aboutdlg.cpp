#include "aboutdlg.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "bitmaphelpers.h"
#include "colorlabel.h"
#include "globals.h"
#include "linkarea.h"
#include "messageevent.h"
#include "messages.h"
#include "resources.h"
#include "serviceconfig.h"
#include "skinbutton.h"
#include "stringids.h"
#include "taborder.h"

namespace {

const char* const kBackground = "/about_bg.bmp";

// The program's own layout, which is also where the version label stays in
// a skin that does not place it.
const QPoint kFallbackOkAt(214, 167);
const QRect kVersionPlace(20, 114, 300, 80);
const QRect kFallbackLink(QPoint(206, 30), QPoint(259, 76));

}  // namespace

CAboutDlg::CAboutDlg(QWidget* owner)
    : CSkinDialog(owner),
      version_(new CColorLabel(kVersion, this)),
      skinOk_(new CSkinButton(kSkinOk, this)),
      fallbackOk_(new CSkinButton(kFallbackOk, this)) {
  setWindowTitle("Tobri");
  setAccessibleName(LoadResString(str::kVersionInfo));
  linkArea_ = new CLinkArea(LoadResString(str::kHomePage), this);
  connect(linkArea_, &CLinkArea::Activated, this, &CAboutDlg::OpenSite);
  for (CSkinButton* ok : {skinOk_, fallbackOk_}) ok->setAccessibleName(LoadResString(str::kOk));
  int width = kFallbackWidth, height = kFallbackHeight;
  skinMode_ = GetBitmapFileSize(SkinFilePath(kBackground), &width, &height);
  Place(QSize(width, height));
  SetTransparentColor(kKeyColor, true);
  // A plain static text of a dialog breaks its lines at word ends.
  version_->setWordWrap(true);
  version_->setGeometry(kVersionPlace);
  version_->SetText(VersionText(), 10, 400, false, "MS Sans Serif", 0);
  version_->show();
  if (skinMode_)
    LayOutSkin();
  else
    LayOutFallback();
  linkArea_->PlaceAt(link_ & rect());
  SetReadingOrder(this);
}

QString CAboutDlg::VersionText() {
  return LoadResString(str::kVersionText).replace("%s", LoadResString(str::kVersion));
}

CSkinButton* CAboutDlg::Button(int id) const {
  for (CSkinButton* b : {skinOk_, fallbackOk_})
    if (b->GetDlgCtrlID() == id) return b;
  return nullptr;
}

// Right of its owner, level with its top, kept on the screen.
void CAboutDlg::Place(const QSize& size) { PlaceBeside(parentWidget(), size, kRightOfOwner); }

void CAboutDlg::LayOutSkin() {
  int v[4];
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[ABOUT_OK]", v, 2)) {
    skinOk_->LoadBitmaps(SkinFilePath("/about_btn_ok_up.bmp"), SkinFilePath("/about_btn_ok_dn.bmp"), QString(),
                         CSkinButton::kPushButton, true);
    skinOk_->SetTransparentColor(kKeyColor);
    skinOk_->PlaceAt(v[0], v[1]);
  }
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[ABOUT_EDIT]", v, 4)) {
    version_->setGeometry(v[0], v[1], v[2], v[3]);
    version_->SetBkColor(CColorLabel::kTransparent);
    version_->show();
    version_->Refresh();
  }
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[ABOUT_LINK]", v, 4)) link_ = QRect(v[0], v[1], v[2], v[3]);
}

void CAboutDlg::LayOutFallback() {
  fallbackOk_->SetBitmaps(CResources::Bitmap(IDB_ABOUT_OK_UP), CResources::Bitmap(IDB_ABOUT_OK_DN), QImage(),
                          CSkinButton::kPushButton, false);
  fallbackOk_->PlaceAt(kFallbackOkAt.x(), kFallbackOkAt.y());
  version_->SetBkColor(CColorLabel::kTransparent);
  link_ = kFallbackLink;
}

void CAboutDlg::paintEvent(QPaintEvent*) {
  if (skinMode_)
    PaintBitmapFile(this, SkinFilePath(kBackground));
  else
    PaintBitmapResource(this, IDB_ABOUT_BG);
}

// The press first moves the window, as a press on a caption would; where it
// was pressed still decides whether the site opens, drag or not.
void CAboutDlg::mousePressEvent(QMouseEvent* event) {
  CSkinDialog::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && link_.contains(event->position().toPoint())) OpenSite();
}

void CAboutDlg::OpenSite() {
  std::string home = TServiceConfig::Current().ServiceUrl();
  CActivityLog::OpenSiteLoggedIn(this, home.c_str(), g_strUserId.c_str(), g_strPassword.c_str());
}

bool CAboutDlg::event(QEvent* e) {
  CMessageEvent* m = CMessageEvent::From(e);
  if (!m) return CSkinDialog::event(e);
  if (m->Message() == WM_SKINBUTTON && (m->wParam == kSkinOk || m->wParam == kFallbackOk)) accept();
  return true;
}

// Enter is OK and Escape is Cancel, as in any dialog without a focused button.
void CAboutDlg::keyPressEvent(QKeyEvent* event) {
  if (!EndOnEnter(event, Accepted)) CSkinDialog::keyPressEvent(event);
}
