#include "skindlg.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "bitmaphelpers.h"
#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "resources.h"
#include "skinbitmap.h"
#include "skinbutton.h"
#include "skinfile.h"
#include "skinfolders.h"
#include "stringids.h"
#include "stringtable.h"
#include "taborder.h"
#include "windowtimers.h"

namespace {

// The item's picture: its index in the chooser's list of pictures.
constexpr int kImageRole = Qt::UserRole;

// Any picture becomes one 64 x 64 true-colour image: a larger file is cut,
// a smaller one is padded with black, and nothing is transparent.
QImage ListImage(const QImage& picture) {
  QImage image(CSkinDlg::kImageSize, CSkinDlg::kImageSize, QImage::Format_RGB888);
  image.fill(Qt::black);
  QImage source = picture.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < std::min(image.height(), source.height()); ++y)
    std::copy_n(source.constScanLine(y), std::min(image.width(), source.width()) * 3, image.scanLine(y));
  return image;
}

}  // namespace

// A button's key, and its pictures in a skin and among the program's own.
struct CSkinDlg::TButtonLook {
  const char* key;
  const char* up;
  const char* down;
  int upId, downId;
};

CSkinDlg::CSkinDlg(QWidget* owner)
    : CSkinDialog(owner),
      owner_(owner),
      list_(new QListWidget(this)),
      okButton_(new CSkinButton(kOk, this)),
      cancelButton_(new CSkinButton(kCancel, this)),
      timers_(new CWindowTimers(this, [this](int id) { OnTimer(id); })) {
  setWindowTitle("Tobri");
  setAccessibleName(LoadResName(str::kChangeSkin));
  list_->setAccessibleName(LoadResString(str::kSkins));
  okButton_->setAccessibleName(LoadResString(str::kOk));
  cancelButton_->setAccessibleName(LoadResString(str::kCancel));
  list_->setObjectName(QString::number(kList));
  list_->setViewMode(QListView::IconMode);
  list_->setMovement(QListView::Static);
  list_->setResizeMode(QListView::Adjust);
  list_->setWrapping(true);
  list_->setIconSize(QSize(kImageSize, kImageSize));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->setFrameShape(QFrame::NoFrame);
  list_->viewport()->installEventFilter(this);
  connect(list_, &QListWidget::clicked, this, [this] { OnFirstClick(); });
  connect(list_, &QListWidget::doubleClicked, this, [this] { OnDoubleClick(); });
  for (QWidget* control :
       {static_cast<QWidget*>(list_), static_cast<QWidget*>(okButton_), static_cast<QWidget*>(cancelButton_)})
    control->hide();
}

CSkinDlg::~CSkinDlg() = default;

CSkinButton* CSkinDlg::Button(int id) const {
  if (id == kOk) return okButton_;
  if (id == kCancel) return cancelButton_;
  return nullptr;
}

int CSkinDlg::ImageOf(int item) const {
  QListWidgetItem* it = list_->item(item);
  return it ? it->data(kImageRole).toInt() : -1;
}

int CSkinDlg::exec() {
  if (!OnInitDialog()) return Rejected;
  return CSkinDialog::exec();
}

bool CSkinDlg::OnInitDialog() {
  currentItem_ = -1;
  listHeight_ = 0;
  firstClickPending_ = 1;
  result_ = 0;
  TakeLook();
  PlaceBeside(owner_, background_.size(), kRightOfOwner);
  SetTransparentColor(kKeyColor, true);
  LayOutList();
  FillList();
  PlaceButtons();
  timers_->Set(kScrollTimer, kScrollDelayMs);
  return true;
}

// A skin without a chooser of its own must not lock the person into it: the
// program's own chooser stands in, with its own layout.
void CSkinDlg::TakeLook() {
  background_ = CSkinBitmap::Read(SkinFilePath("/skin_bg.bmp"));
  builtIn_ = background_.isNull();
  if (builtIn_) background_ = CResources::Bitmap(IDB_SKIN_BG);
  layout_ = builtIn_ ? CResources::FallbackLayout() : g_strSkinInfo;
}

// After a double click the owner may have changed the skin: the chooser takes
// the new look and its background's size where it stands.
void CSkinDlg::FitToBackground() {
  TakeLook();
  setFixedSize(background_.size());
  move(KeepOnScreen(pos(), size()));
  SetTransparentColor(kKeyColor, true);
}

void CSkinDlg::LayOutList() {
  int v[4];
  if (CSkinLayout::GetKeyValues(layout_, "[SKIN_LIST]", v, 4)) {
    list_->setGeometry(v[0], v[1], v[2], v[3]);
    list_->raise();
    list_->show();
    listHeight_ = v[3];
  } else {
    list_->hide();
  }
  int rgb[3];
  if (CSkinLayout::GetKeyValues(layout_, "[SKIN_LIST_COL]", rgb, 3)) {
    // The list and the labels of its items share one background; the text keeps its colour.
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, CSkinLayout::ToQColor(CSkinLayout::MakeColor(rgb[0], rgb[1], rgb[2])));
    list_->setPalette(palette);
  }
}

void CSkinDlg::FillList() {
  // Folders only, in the order they are found; their items are sorted below.
  std::vector<std::string> names = CSkinFolders::List();
  list_->clear();
  images_.clear();
  if (names.empty()) return;
  images_.reserve(names.size());
  struct TSkin {
    QString name;
    int image;
  };
  std::vector<TSkin> found;
  for (const std::string& folder : names) {
    QString name = QString::fromStdString(folder);
    QString path = QString::fromStdString(CSkinFile::kSkinsRoot + folder + "/choice.bmp");
    QImage picture = CSkinBitmap::ReadPreview(path, QSize(kImageSize, kImageSize));
    if (picture.isNull()) picture = CResources::Bitmap(IDB_SKIN_DEFAULT);
    images_.push_back(ListImage(picture));
    found.push_back({name, static_cast<int>(images_.size()) - 1});
  }
  // A list view sorted ascending orders its items by text without regard to
  // case; names that differ only in case (a Windows folder cannot) go by case.
  std::sort(found.begin(), found.end(), [](const TSkin& a, const TSkin& b) {
    int order = a.name.compare(b.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  for (const TSkin& skin : found) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(images_[skin.image])), skin.name, list_);
    item->setData(kImageRole, skin.image);
  }
  QString inUse = QString::fromStdString(g_strSkinName);
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->text().compare(inUse, Qt::CaseInsensitive) != 0) continue;
    currentItem_ = i;
    list_->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
    break;
  }
}

void CSkinDlg::PlaceButton(CSkinButton* button, const TButtonLook& look) {
  int xy[2];
  if (!CSkinLayout::GetKeyValues(layout_, look.key, xy, 2)) {
    button->hide();
    return;
  }
  if (builtIn_)
    button->SetBitmaps(CResources::Bitmap(look.upId), CResources::Bitmap(look.downId), QImage(),
                       CSkinButton::kPushButton, false);
  else
    button->LoadBitmaps(SkinFilePath(look.up), SkinFilePath(look.down), QString(), CSkinButton::kPushButton, false);
  button->SetTransparentColor(kKeyColor);
  button->PlaceAt(xy[0], xy[1]);
}

void CSkinDlg::PlaceButtons() {
  static const TButtonLook ok = {"[SKIN_OK]", "/skin_btn_ok_up.bmp", "/skin_btn_ok_dn.bmp", IDB_SKIN_OK_UP,
                                 IDB_SKIN_OK_DN};
  static const TButtonLook cancel = {"[SKIN_CANCEL]", "/skin_btn_cancel_up.bmp", "/skin_btn_cancel_dn.bmp",
                                     IDB_SKIN_CANCEL_UP, IDB_SKIN_CANCEL_DN};
  PlaceButton(okButton_, ok);
  PlaceButton(cancelButton_, cancel);
  SetReadingOrder(this);
}

// Once, a second after opening: the list is scrolled down by its own height.
void CSkinDlg::OnTimer(int id) {
  timers_->Kill(id);
  QScrollBar* bar = list_->verticalScrollBar();
  bar->setValue(bar->value() + listHeight_);
}

// The first click into the list takes the highlight off the skin in use, even
// when the click was on that very item: OK then changes nothing.
void CSkinDlg::OnFirstClick() {
  if (!firstClickPending_) return;
  if (QListWidgetItem* current = list_->item(currentItem_)) {
    current->setSelected(false);
    if (list_->currentItem() == current) list_->selectionModel()->clearCurrentIndex();
  }
  firstClickPending_ = 0;
}

int CSkinDlg::SelectedItem() const {
  int selected = -1;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) selected = i;
  return selected;
}

void CSkinDlg::OnDoubleClick() {
  int selected = SelectedItem();
  if (selected < 0) return;
  chosenName_ = list_->item(selected)->text().toStdString();
  CMessageEvent apply(UM_APPLY_SKIN);
  apply.wText = QString::fromStdString(chosenName_);
  SendMessage(owner_, apply);
  FitToBackground();
  LayOutList();
  PlaceButtons();
  update();
}

void CSkinDlg::OnButton(int id) {
  if (id == kOk) {
    int selected = SelectedItem();
    result_ = selected < 0 ? 0 : 1;
    if (selected >= 0) chosenName_ = list_->item(selected)->text().toStdString();
    accept();
  } else if (id == kCancel) {
    result_ = 0;
    reject();
  }
}

bool CSkinDlg::event(QEvent* e) {
  CMessageEvent* m = CMessageEvent::From(e);
  if (!m) return CSkinDialog::event(e);
  if (m->Message() == WM_SKINBUTTON) OnButton(static_cast<int>(m->wParam));
  return true;
}

// The list behaves as the platform's list view did: a press beside the items
// clears the selection, and a click there is a click too (the list reports
// only clicks on items).
bool CSkinDlg::eventFilter(QObject* watched, QEvent* event) {
  bool press = event->type() == QEvent::MouseButtonPress, release = event->type() == QEvent::MouseButtonRelease;
  if (watched != list_->viewport() || !(press || release)) return CSkinDialog::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton || list_->itemAt(mouse->position().toPoint())) return false;
  if (press) list_->clearSelection();
  if (release) OnFirstClick();
  return false;
}

void CSkinDlg::paintEvent(QPaintEvent*) { PaintBitmap(this, background_); }

// Enter is OK wherever the focus stands (the list passes it on); Escape
// cancels as in any dialog.
void CSkinDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    OnButton(kOk);
    return;
  }
  CSkinDialog::keyPressEvent(event);
}
