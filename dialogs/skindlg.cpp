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
      m_pOwner(owner),
      m_pList(new QListWidget(this)),
      m_pOk(new CSkinButton(kOk, this)),
      m_pCancel(new CSkinButton(kCancel, this)),
      m_pTimers(new CWindowTimers(this, [this](int id) { OnTimer(id); })) {
  setWindowTitle("Tobri");
  setAccessibleName(LoadResName(str::kChangeSkin));
  m_pList->setAccessibleName(LoadResString(str::kSkins));
  m_pOk->setAccessibleName(LoadResString(str::kOk));
  m_pCancel->setAccessibleName(LoadResString(str::kCancel));
  m_pList->setObjectName(QString::number(kList));
  m_pList->setViewMode(QListView::IconMode);
  m_pList->setMovement(QListView::Static);
  m_pList->setResizeMode(QListView::Adjust);
  m_pList->setWrapping(true);
  m_pList->setIconSize(QSize(kImageSize, kImageSize));
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_pList->setFocusPolicy(Qt::StrongFocus);
  m_pList->setFrameShape(QFrame::NoFrame);
  m_pList->viewport()->installEventFilter(this);
  connect(m_pList, &QListWidget::clicked, this, [this] { OnFirstClick(); });
  connect(m_pList, &QListWidget::doubleClicked, this, [this] { OnDoubleClick(); });
  for (QWidget* control :
       {static_cast<QWidget*>(m_pList), static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(m_pCancel)})
    control->hide();
}

CSkinDlg::~CSkinDlg() = default;

CSkinButton* CSkinDlg::Button(int id) const {
  if (id == kOk) return m_pOk;
  if (id == kCancel) return m_pCancel;
  return nullptr;
}

int CSkinDlg::ImageOf(int item) const {
  QListWidgetItem* it = m_pList->item(item);
  return it ? it->data(kImageRole).toInt() : -1;
}

int CSkinDlg::exec() {
  if (!OnInitDialog()) return Rejected;
  return CSkinDialog::exec();
}

bool CSkinDlg::OnInitDialog() {
  m_nCurrentItem = -1;
  m_nListHeight = 0;
  m_bFirstClickPending = 1;
  m_nResult = 0;
  TakeLook();
  PlaceBeside(m_pOwner, m_background.size(), kRightOfOwner);
  SetTransparentColor(kKeyColor, true);
  LayOutList();
  FillList();
  PlaceButtons();
  m_pTimers->Set(kScrollTimer, kScrollDelayMs);
  return true;
}

// A skin without a chooser of its own must not lock the person into it: the
// program's own chooser stands in, with its own layout.
void CSkinDlg::TakeLook() {
  m_background = CSkinBitmap::Read(SkinFilePath("/skin_bg.bmp"));
  m_bBuiltIn = m_background.isNull();
  if (m_bBuiltIn) m_background = CResources::Bitmap(IDB_SKIN_BG);
  m_strLayout = m_bBuiltIn ? CResources::FallbackLayout() : g_strSkinInfo;
}

// After a double click the owner may have changed the skin: the chooser takes
// the new look and its background's size where it stands.
void CSkinDlg::FitToBackground() {
  TakeLook();
  setFixedSize(m_background.size());
  move(KeepOnScreen(pos(), size()));
  SetTransparentColor(kKeyColor, true);
}

void CSkinDlg::LayOutList() {
  int v[4];
  if (CSkinLayout::GetKeyValues(m_strLayout, "[SKIN_LIST]", v, 4)) {
    m_pList->setGeometry(v[0], v[1], v[2], v[3]);
    m_pList->raise();
    m_pList->show();
    m_nListHeight = v[3];
  } else {
    m_pList->hide();
  }
  int rgb[3];
  if (CSkinLayout::GetKeyValues(m_strLayout, "[SKIN_LIST_COL]", rgb, 3)) {
    // The list and the labels of its items share one background; the text keeps its colour.
    QPalette palette = m_pList->palette();
    palette.setColor(QPalette::Base, CSkinLayout::ToQColor(CSkinLayout::MakeColor(rgb[0], rgb[1], rgb[2])));
    m_pList->setPalette(palette);
  }
}

void CSkinDlg::FillList() {
  // Folders only, in the order they are found; their items are sorted below.
  std::vector<std::string> names = CSkinFolders::List();
  m_pList->clear();
  m_images.clear();
  if (names.empty()) return;
  m_images.reserve(names.size());
  struct TSkin {
    QString name;
    int image;
  };
  std::vector<TSkin> found;
  for (const std::string& folder : names) {
    QString name = QString::fromStdString(folder);
    QString path = QString::fromStdString(CSkinFolders::kRoot + folder + "/choice.bmp");
    QImage picture = CSkinBitmap::ReadPreview(path, QSize(kImageSize, kImageSize));
    if (picture.isNull()) picture = CResources::Bitmap(IDB_SKIN_DEFAULT);
    m_images.push_back(ListImage(picture));
    found.push_back({name, static_cast<int>(m_images.size()) - 1});
  }
  // A list view sorted ascending orders its items by text without regard to
  // case; names that differ only in case (a Windows folder cannot) go by case.
  std::sort(found.begin(), found.end(), [](const TSkin& a, const TSkin& b) {
    int order = a.name.compare(b.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  for (const TSkin& skin : found) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(m_images[skin.image])), skin.name, m_pList);
    item->setData(kImageRole, skin.image);
  }
  QString inUse = QString::fromStdString(g_strSkinName);
  for (int i = 0; i < m_pList->count(); ++i) {
    if (m_pList->item(i)->text().compare(inUse, Qt::CaseInsensitive) != 0) continue;
    m_nCurrentItem = i;
    m_pList->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
    break;
  }
}

void CSkinDlg::PlaceButton(CSkinButton* button, const TButtonLook& look) {
  int xy[2];
  if (!CSkinLayout::GetKeyValues(m_strLayout, look.key, xy, 2)) {
    button->hide();
    return;
  }
  if (m_bBuiltIn)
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
  PlaceButton(m_pOk, ok);
  PlaceButton(m_pCancel, cancel);
  SetReadingOrder(this);
}

// Once, a second after opening: the list is scrolled down by its own height.
void CSkinDlg::OnTimer(int id) {
  m_pTimers->Kill(id);
  QScrollBar* bar = m_pList->verticalScrollBar();
  bar->setValue(bar->value() + m_nListHeight);
}

// The first click into the list takes the highlight off the skin in use, even
// when the click was on that very item: OK then changes nothing.
void CSkinDlg::OnFirstClick() {
  if (!m_bFirstClickPending) return;
  if (QListWidgetItem* current = m_pList->item(m_nCurrentItem)) {
    current->setSelected(false);
    if (m_pList->currentItem() == current) m_pList->selectionModel()->clearCurrentIndex();
  }
  m_bFirstClickPending = 0;
}

int CSkinDlg::SelectedItem() const {
  int selected = -1;
  for (int i = 0; i < m_pList->count(); ++i)
    if (m_pList->item(i)->isSelected()) selected = i;
  return selected;
}

void CSkinDlg::OnDoubleClick() {
  int selected = SelectedItem();
  if (selected < 0) return;
  m_strChosenName = m_pList->item(selected)->text().toStdString();
  CMessageEvent apply(UM_APPLY_SKIN);
  apply.wText = QString::fromStdString(m_strChosenName);
  SendMessage(m_pOwner, apply);
  FitToBackground();
  LayOutList();
  PlaceButtons();
  update();
}

void CSkinDlg::OnButton(int id) {
  if (id == kOk) {
    int selected = SelectedItem();
    m_nResult = selected < 0 ? 0 : 1;
    if (selected >= 0) m_strChosenName = m_pList->item(selected)->text().toStdString();
    accept();
  } else if (id == kCancel) {
    m_nResult = 0;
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
  if (watched != m_pList->viewport() || !(press || release)) return CSkinDialog::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton || m_pList->itemAt(mouse->position().toPoint())) return false;
  if (press) m_pList->clearSelection();
  if (release) OnFirstClick();
  return false;
}

void CSkinDlg::paintEvent(QPaintEvent*) { PaintBitmap(this, m_background); }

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
