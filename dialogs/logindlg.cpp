#include "logindlg.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include "bitmaphelpers.h"
#include "browserhandoff.h"
#include "codepagevalidator.h"
#include "downloader.h"
#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "programend.h"
#include "resources.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "stringids.h"
#include "stringtable.h"
#include "taborder.h"
#include "waitdlg.h"
#include "windowtimers.h"

namespace {

constexpr int kFirstTickTimer = 1;
constexpr int kFirstTickMs = 50;

// The program's own layout, for skins without log-in bitmaps.
struct TFallbackButton {
  int id;
  QPoint at;
  int up, down;
  int name;
};
constexpr TFallbackButton kFallbackButtons[] = {
    {CLoginDlg::kFallbackOk, {191, 75}, IDB_LOG_OK_UP, IDB_LOG_OK_DN, str::kLogIn},
    {CLoginDlg::kFallbackCancel, {146, 134}, IDB_LOG_CANCEL_UP, IDB_LOG_CANCEL_DN, str::kCancel},
    {CLoginDlg::kFallbackMember, {71, 133}, IDB_LOG_MEMBER_UP, IDB_LOG_MEMBER_DN, str::kJoin},
    {CLoginDlg::kFallbackFind, {22, 174}, IDB_LOG_FIND_UP, IDB_LOG_FIND_DN, str::kFindId},
    {CLoginDlg::kFallbackSaveId, {163, 172}, IDB_LOG_SAVE_OFF, IDB_LOG_SAVE_ON, str::kSaveId},
};
const QRect kFallbackIdField(80, 79, 100, 16);
const QRect kFallbackPasswordField(80, 103, 100, 16);
const QPoint kFallbackWaitAt(28, 133);

struct TSkinButtonPlace {
  int id;
  const char* key;
  const char* up;
  const char* down;
  int name;
};
constexpr TSkinButtonPlace kSkinButtons[] = {
    {CLoginDlg::kSaveId, "[LOG_SAVE]", "/log_chk_save_up.bmp", "/log_chk_save_dn.bmp", str::kSaveId},
    {CLoginDlg::kOk, "[LOG_OK]", "/log_btn_ok_up.bmp", "/log_btn_ok_dn.bmp", str::kLogIn},
    {CLoginDlg::kCancel, "[LOG_CANCEL]", "/log_btn_cancel_up.bmp", "/log_btn_cancel_dn.bmp", str::kCancel},
    {CLoginDlg::kFind, "[LOG_FIND]", "/log_btn_find_up.bmp", "/log_btn_find_dn.bmp", str::kFindId},
    {CLoginDlg::kMember, "[LOG_MEMBER]", "/log_btn_member_up.bmp", "/log_btn_member_dn.bmp", str::kJoin},
};

void SetFieldColour(QLineEdit* field, const QColor& colour) {
  QPalette p = field->palette();
  p.setColor(QPalette::Base, colour);
  field->setPalette(p);
}

}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent)
    : CSkinDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      id_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      timers_(new CWindowTimers(this, [this](int) { FirstTick(); })) {
  setWindowTitle("Tobri");
  setAccessibleName(LoadResString(str::kLogIn));
  id_->setAccessibleName(LoadResString(str::kId));
  password_->setAccessibleName(LoadResString(str::kPassword));
  id_->setObjectName(QString::number(kIdField));
  password_->setObjectName(QString::number(kPasswordField));
  password_->setEchoMode(QLineEdit::Password);
  for (QLineEdit* field : {id_, password_}) {
    field->setFrame(false);
    field->hide();
  }
  id_->installEventFilter(this);
  CCodePage codePage(Config().codePage);
  for (QLineEdit* field : {id_, password_}) field->setValidator(new CCodePageValidator(codePage, field));
  Place();
  LoadSavedId();
  timers_->Set(kFirstTickTimer, kFirstTickMs);
}

CLoginDlg::~CLoginDlg() { CProgramEnd::Clear(); }

// Cancelled, closed or told to end by a signal: no member logs in, and the
// program ends, so whatever waits further down the stack (the update check,
// a log-in) ends at once. A log-in that succeeded ends only this window.
void CLoginDlg::done(int result) {
  ended_ = true;
  if (result != Accepted) CProgramEnd::Request();
  // The person logged in while the update check downloads: the main window
  // cannot come before the check's wait returns, so the check gives way.
  if (result == Accepted && checking_) CDownloader::CancelAll();
  CSkinDialog::done(result);
}

CSkinButton* CLoginDlg::Button(int id) const {
  for (CSkinButton* b : buttons_)
    if (b->GetDlgCtrlID() == id) return b;
  return nullptr;
}

CSkinButton* CLoginDlg::MakeButton(int id, int name) {
  auto* button = new CSkinButton(id, this);
  button->setAccessibleName(LoadResString(name));
  buttons_.push_back(button);
  return button;
}

void CLoginDlg::Place() {
  int width = kFallbackWidth, height = kFallbackHeight;
  skinMode_ = GetBitmapFileSize(SkinFilePath("/log_bg.bmp"), &width, &height);
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint centred((screen.width() - width) / 2, (screen.height() - height) / 2);
  uint32_t x = 0, y = 0;
  if (!g_prefex.GetPosX(&x)) x = static_cast<uint32_t>(centred.x());
  if (!g_prefex.GetPosY(&y)) y = static_cast<uint32_t>(centred.y());
  setFixedSize(width, height);
  // A place stored on a larger screen (or at another scale, or by a skin
  // larger than the screen) would put the dialog out of reach: it comes
  // back onto the screen as the main window does.
  move(PlaceFromSettings(QPoint(static_cast<int>(x), static_cast<int>(y)), size(), centred));
  SetTransparentColor(kKeyColor, true);
  if (skinMode_)
    LayOutSkin();
  else
    LayOutFallback();
  // Tab goes round every control, as a person without a mouse needs it to;
  // the password always comes right after the ID.
  SetReadingOrder(this);
  QWidget::setTabOrder(id_, password_);
  show();
}

void CLoginDlg::PlaceField(QLineEdit* field, const char* key, const char* colourKey) {
  int v[4];
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, key, v, 4)) {
    field->setGeometry(v[0], v[1], v[2], v[3]);
    field->show();
  }
  int rgb[3];
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, colourKey, rgb, 3)) {
    if (rgb[2] == 0) rgb[2] = 1;  // a blue of 0 would read as "no colour"
    SetFieldColour(field, CSkinLayout::ToQColor(CSkinLayout::MakeColor(rgb[0], rgb[1], rgb[2])));
  }
}

void CLoginDlg::LayOutSkin() {
  PlaceField(id_, "[LOG_ID]", "[LOG_ID_COL]");
  PlaceField(password_, "[LOG_PW]", "[LOG_PW_COL]");
  for (const TSkinButtonPlace& place : kSkinButtons) {
    CSkinButton* button = MakeButton(place.id, place.name);
    int xy[2];
    if (!CSkinLayout::GetKeyValues(g_strSkinInfo, place.key, xy, 2)) continue;
    int kind = place.id == kSaveId ? CSkinButton::kCheckBox : CSkinButton::kPushButton;
    button->LoadBitmaps(SkinFilePath(place.up), SkinFilePath(place.down), QString(), kind, false);
    button->SetTransparentColor(kKeyColor);
    button->PlaceAt(xy[0], xy[1]);
  }
}

void CLoginDlg::LayOutFallback() {
  id_->setGeometry(kFallbackIdField);
  password_->setGeometry(kFallbackPasswordField);
  for (QLineEdit* field : {id_, password_}) {
    SetFieldColour(field, Qt::white);
    field->show();
  }
  for (const TFallbackButton& b : kFallbackButtons) {
    CSkinButton* button = MakeButton(b.id, b.name);
    int kind = b.id == kFallbackSaveId ? CSkinButton::kCheckBox : CSkinButton::kPushButton;
    button->SetBitmaps(CResources::Bitmap(b.up), CResources::Bitmap(b.down), QImage(), kind, false);
    button->PlaceAt(b.at.x(), b.at.y());
  }
}

void CLoginDlg::paintEvent(QPaintEvent*) {
  if (skinMode_)
    PaintBitmapFile(this, SkinFilePath("/log_bg.bmp"));
  else
    PaintBitmapResource(this, IDB_LOG_BG);
}

CSkinButton* CLoginDlg::SaveIdButton() const { return Button(skinMode_ ? kSaveId : kFallbackSaveId); }

void CLoginDlg::LoadSavedId() {
  std::string saved;
  if (!g_prefex.GetID(&saved) || saved.empty()) return;
  id_->setText(QString::fromStdString(saved));
  saveId_ = true;
  if (CSkinButton* save = SaveIdButton()) save->SetState(CSkinButton::kDown);
}

void CLoginDlg::FirstTick() {
  timers_->Kill(kFirstTickTimer);
  (SaveIdOn() ? password_ : id_)->setFocus();
  checking_ = true;
  int installing = CActivityLog::CheckForUpdate(this, Config());
  checking_ = false;
  if (installing) {
    // The installer runs; this copy of the player gives way to it.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  // The check waits for the network: the user may have logged in by hand,
  // cancelled, or the program been told to end meanwhile.
  if (ended_) return;
  AutoLogIn();
}

void CLoginDlg::AutoLogIn() {
  int on = 0;
  if (!g_prefex.GetOptionAutoLogin(&on) || !on) return;
  if (!g_prefex.GetID(&g_strUserId)) g_strUserId.clear();
  if (g_strUserId.empty()) return;
  if (!g_prefex.GetPW(&g_strPassword)) {
    g_strUserId.clear();
    return;
  }
  id_->setText(QString::fromStdString(g_strUserId));
  password_->setText(QString::fromStdString(g_strPassword));
  LogIn();
}

QRect CLoginDlg::WaitRect() const {
  if (!skinMode_) return QRect(pos() + kFallbackWaitAt, QSize(CWaitDlg::kWidth, CWaitDlg::kHeight));
  int v[4];
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, "[LOG_WAIT]", v, 4)) return {};
  return QRect(pos() + QPoint(v[0], v[1]), QSize(v[2], v[3]));
}

void CLoginDlg::LogIn() {
  if (ended_) return;
  QRect waitAt = WaitRect();
  std::unique_ptr<CWaitDlg> wait;
  QPointer<QWidget> focus = focusWidget();
  if (!waitAt.isNull()) {
    wait = std::make_unique<CWaitDlg>(waitAt);
    setEnabled(false);
  }
  enteredPassword_ = password_->text().toStdString();
  enteredId_ = id_->text().toStdString();
  int outcome = g_pService ? g_pService->LogIn(enteredId_.c_str(), enteredPassword_.c_str(), logInTimeoutMs_)
                           : CServiceClient::kNoConnection;
  // Ended while the log-in waited: the answer no longer counts.
  if (ended_) return;
  if (wait) {
    setEnabled(true);
    wait.reset();
    // Disabling took the focus away; the user goes on typing where he was.
    activateWindow();
    if (focus) focus->setFocus();
  }
  switch (outcome) {
    case CServiceClient::kLoggedIn:
      successRect_ = geometry();
      result_ = 1;
      accept();
      break;
    case CServiceClient::kNoConnection: ShowError(136); break;
    case CServiceClient::kTimeOver: ShowError(135); break;
    default: break;  // refused: the dialog stays as typed
  }
}

void CLoginDlg::ShowError(int stringId) {
  g_strMessage = LoadResString(stringId);
  QMessageBox::critical(this, "Tobri", g_strMessage);
}

int CLoginDlg::GetResult(std::string* id, std::string* password) const {
  *id = enteredId_;
  *password = enteredPassword_;
  return result_;
}

void CLoginDlg::ApplySaveIdRule() {
  if (SaveIdOn()) {
    g_prefex.SetID(id_->text().toStdString());
  } else {
    enteredId_.clear();
    g_prefex.SetID("");
  }
}

// The hosts of the service window that the log-in goes through.
const TServiceConfig& CLoginDlg::Config() const {
  return g_pService ? g_pService->Config() : TServiceConfig::Current();
}

void CLoginDlg::OnButton(int id, int state) {
  const TServiceConfig& config = Config();
  switch (id) {
    case kOk:
    case kFallbackOk: LogIn(); break;
    case kCancel:
    case kFallbackCancel: reject(); break;
    case kFind:
    case kFallbackFind:
      CBrowserHandOff::Open(QString::fromStdString(config.SignOnUrl("/commonMember/id_find.jsp")));
      break;
    case kMember:
    case kFallbackMember:
      CBrowserHandOff::Open(QString::fromStdString(config.SignOnUrl("/sso/ssoRegCheck.asp?siteType=Morvane")));
      break;
    case kSaveId:
    case kFallbackSaveId:
      saveId_ = state == CSkinButton::kDown;
      ApplySaveIdRule();
      break;
    default: break;
  }
}

bool CLoginDlg::event(QEvent* e) {
  CMessageEvent* m = CMessageEvent::From(e);
  if (!m) return CSkinDialog::event(e);
  if (m->Message() == WM_SKINBUTTON) OnButton(static_cast<int>(m->wParam), static_cast<int>(m->lParam));
  return true;
}

bool CLoginDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == id_ && event->type() == QEvent::FocusOut) ApplySaveIdRule();
  return CSkinDialog::eventFilter(watched, event);
}

void CLoginDlg::keyPressEvent(QKeyEvent* event) {
  bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter) return CSkinDialog::keyPressEvent(event);
  event->accept();
  QWidget* focus = focusWidget();
  if (focus != id_ && focus != password_) return;
  // The OK button shows itself pressed while the log-in runs.
  CSkinButton* ok = Button(skinMode_ ? kOk : kFallbackOk);
  if (ok) ok->SetState(CSkinButton::kDown);
  LogIn();
  if (ok && isVisible()) ok->SetState(CSkinButton::kUp);
}
