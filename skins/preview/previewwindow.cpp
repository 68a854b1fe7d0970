/*
 * Builds one skinned window for preview: it takes the size of its background bitmap, gets a
 * control with fixed sample content for each part whose layout key is found, and paints the
 * background plus, on the main window, the tobri_big.bmp picture. Positions and colours are read
 * from the global layout text through Values, and colours come from keys that end in _COL. A part
 * whose key is missing gets no widget and no error. Snapshot grabs the finished window and draws a
 * checkerboard where the window has holes, so the caller must show the window and let it paint
 * before calling Snapshot.
 */
#include "previewwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTextEdit>

#include "bitmaphelpers.h"
#include "globals.h"
#include "scrollline.h"
#include "skinbutton.h"
#include "skincatalogue.h"
#include "skinslider.h"
#include "stringids.h"

namespace {

// Where the schedule dialog's template puts its nine rows: a check box, the
// AM/PM box, the hour and the minute.
constexpr int kRowTop = 66, kRowPitch = 26, kRowHeight = 22;
// Column x positions in pixels. Rows start at kRowTop and step by kRowPitch, so row 8 sits at 66 +
// 8 × 26 = 274.
constexpr int kCheckX = 24, kAmPmX = 50, kAmPmWidth = 62, kHourX = 120, kMinuteX = 168, kFieldWidth = 40;
// Slider position on its 0 to 100 range, so the thumb shows part way along.
constexpr int kPreviewVolume = 65;
constexpr int kScrollTicks = 260;  // let the news line run in a little
constexpr int kSampleTextSize = 22;

// Fills a diagonal gradient from `from` at the top left to `to` at the bottom right, with centred
// bold white text. The text is a quarter of the height tall, capped at 22 pixels, so a picture 60
// high gets 15-pixel text.
QImage SamplePicture(const QSize& size, const QColor& from, const QColor& to, const QString& text) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient fill(0, 0, size.width(), size.height());
  fill.setColorAt(0, from);
  fill.setColorAt(1, to);
  painter.fillRect(image.rect(), fill);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(std::min(size.height() / 4, kSampleTextSize));
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter, text);
  return image;
}

// Reads `count` integers for `key` from the current skin's layout text; returns false when they
// cannot be read.
bool Values(const char* key, int* values, int count) {
  return CSkinLayout::GetKeyValues(g_strSkinInfo, key, values, count);
}

}  // namespace

// The window takes the background bitmap's size. Parts are created in catalogue order, so a later
// part lies over an earlier one where they overlap.
CPreviewWindow::CPreviewWindow(const TSkinWindow& window) : window_(window) {
  int width = 0, height = 0;
  GetBitmapFileSize(SkinFilePath(window.background), &width, &height);
  setFixedSize(width, height);
  for (const TSkinPart& part : window.parts) Place(part);
  if (std::string(window.name) == "sch") PlaceScheduleRows();
  SetTransparentColor(kKeyColor, true);
}

// Turns a three-number colour key into a QColor. A missing key falls back to the palette's base
// colour, so the control still gets a background.
QColor CPreviewWindow::KeyColour(const char* key) const {
  int rgb[3];
  if (!Values(key, rgb, 3)) return palette().base().color();
  return CSkinLayout::ToQColor(CSkinLayout::MakeColor(rgb[0], rgb[1], rgb[2]));
}

void CPreviewWindow::Place(const TSkinPart& part) {
  int v[6];
  // Colour parts only supply colours to other controls, so they get no widget. A part whose key is
  // absent, or has too few values, is skipped.
  if (part.kind == EPart::kColour || !Values(part.key, v, CSkinCatalogue::ValueCount(part.kind))) return;
  switch (part.kind) {
    case EPart::kButton:
    // Buttons, sliders and pictures use only x and y; every other kind uses x, y, width and height
    // as a rectangle.
    case EPart::kCheckBox: PlaceButton(part, v[0], v[1]); break;
    case EPart::kSlider: PlaceSlider(part, v[0], v[1]); break;
    case EPart::kPicture:
    case EPart::kViewer: PlacePicture(part, v[0], v[1]); break;
    default: PlaceBox(part, QRect(v[0], v[1], v[2], v[3])); break;
  }
}

void CPreviewWindow::PlaceButton(const TSkinPart& part, int x, int y) {
  // Each control takes the next id, counting up from 1000, and is owned by this window as its Qt
  // parent.
  auto* button = new CSkinButton(nextId_++, this);
  std::string stem = std::string("/") + part.stem;
  // Bitmap names come from the part's stem, as stem_up.bmp and stem_dn.bmp under the skin folder.
  button->LoadBitmaps(SkinFilePath((stem + "_up.bmp").c_str()), SkinFilePath((stem + "_dn.bmp").c_str()), {},
                      part.kind == EPart::kCheckBox ? CSkinButton::kCheckBox : CSkinButton::kPushButton, false);
  button->SetTransparentColor(kKeyColor);
  // Show a ticked box where ticking is the usual choice.
  if (stem == "/log_chk_save" || stem == "/set_chk_top") button->SetState(CSkinButton::kDown);
  button->PlaceAt(x, y);
}

void CPreviewWindow::PlaceSlider(const TSkinPart& part, int x, int y) {
  auto* slider = new CSkinSlider(nextId_++, this);
  std::string stem = std::string("/") + part.stem;
  // The channel and the thumb each have a normal bitmap and a _dn bitmap, drawn with the key
  // colour as transparent.
  slider->SetBitmapChannel(SkinFilePath((stem + "_channel.bmp").c_str()),
                           SkinFilePath((stem + "_channel_dn.bmp").c_str()), true, kKeyColor, 0, 0);
  slider->SetBitmapThumb(SkinFilePath((stem + "_thumb.bmp").c_str()), SkinFilePath((stem + "_thumb_dn.bmp").c_str()),
                         true, kKeyColor, 0, 0);
  slider->SetRange(0, 100, false);
  slider->SetPos(kPreviewVolume);
  slider->PlaceAt(x, y);
}

void CPreviewWindow::PlacePicture(const TSkinPart& part, int x, int y) {
  std::string key = part.key;
  // A video viewer gets a plain label of the part's fixed width and height instead of a skin
  // control.
  if (part.kind == EPart::kViewer) {
    auto* video = new QLabel(this);
    video->setPixmap(QPixmap::fromImage(
        SamplePicture({part.width, part.height}, QColor(20, 20, 28), QColor(60, 70, 110), "Seeing Radio")));
    video->setGeometry(x, y, part.width, part.height);
    return;
  }
  auto* button = new CSkinButton(nextId_++, this);
  // The third link shows the skin's own event_null.bmp. The first link gets a blue-to-red picture
  // with a number, and any other link a red-to-orange one reading ON AIR.
  if (key == "[MAIN_LINK3]") {
    QString banner = SkinFilePath("/event_null.bmp");
    button->LoadBitmaps(banner, banner, {}, CSkinButton::kPushButton, true);
  } else {
    bool first = key == "[MAIN_LINK1]";
    QImage picture = SamplePicture({part.width, part.height}, first ? QColor(31, 119, 180) : QColor(214, 39, 40),
                                   first ? QColor(214, 39, 40) : QColor(255, 127, 14), first ? "0000517" : "ON AIR");
    button->SetBitmaps(picture, picture, {}, CSkinButton::kPushButton, true);
  }
  button->SetTransparentColor(kKeyColor);
  button->PlaceAt(x, y);
}

void CPreviewWindow::PlaceBox(const TSkinPart& part, const QRect& rect) {
  std::string key = part.key;
  // Stays null for kinds that none of the branches below handle, and those get no widget.
  QWidget* widget = nullptr;
  if (part.kind == EPart::kScroll) {
    auto* line = new CScrollLine(nextId_++, this);
    line->setGeometry(rect);
    // The colour comes from the main or the mini scroll colour key, depending on which news line
    // this is.
    QColor colour = KeyColour(key == "[MAIN_SCR]" ? "[MAIN_SCR_COL]" : "[MINI_SCR_COL]");
    line->SetBkColor(CSkinLayout::MakeColor(colour.red(), colour.green(), colour.blue()));
    line->AddItem("Now on air: Morning Melody with DJ Hana - send us your requests!", "http://127.0.0.1/");
    line->Start(true);
    // Ticks are run by hand here, so the text has already moved by the time the window is grabbed.
    for (int tick = 0; tick < kScrollTicks; ++tick) line->OnTick();
    widget = line;
  } else if (key == "[MAIN_EDIT]" || key == "[INFO_EDIT]") {
    auto* edit = new QTextEdit(this);
    edit->setFrameStyle(QFrame::NoFrame);
    edit->setPlainText(key == "[MAIN_EDIT]" ? LoadResString(str::kMessagePrompt)
                                            : "Wake up with gentle songs, the day's weather and your stories.");
    edit->setStyleSheet(QString("background: %1; color: black;")
                            .arg(KeyColour((key.substr(0, key.size() - 1) + "_COL]").c_str()).name()));
    widget = edit;
  } else if (part.kind == EPart::kEdit) {
    // The login id box shows a sample name; every other single-line box shows "secret", and only
    // [LOG_PW] masks it.
    auto* edit = new QLineEdit(key == "[LOG_ID]" ? "tobri_fan" : "secret", this);
    if (key == "[LOG_PW]") edit->setEchoMode(QLineEdit::Password);
    edit->setFrame(false);
    edit->setStyleSheet(QString("background: %1; color: black;")
                            .arg(KeyColour((key.substr(0, key.size() - 1) + "_COL]").c_str()).name()));
    widget = edit;
  } else if (part.kind == EPart::kText) {
    auto* label = new QLabel(this);
    if (key == "[MAIN_LENG]") {
      label->setText("0/200");
      label->setStyleSheet(QString("background: %1; color: black;").arg(KeyColour("[MAIN_LENG_COL]").name()));
    } else if (key == "[INFO_TITLE]") {
      label->setText("Morning Melody");
      label->setStyleSheet(QString("color: %1; font-weight: bold;").arg(KeyColour("[INFO_TITLE_COL]").name()));
    } else {
      // Any other text part shows the version line, with its %s replaced by the version string.
      label->setText(LoadResString(str::kVersionText).replace("%s", LoadResString(str::kVersion)));
      label->setStyleSheet("color: black;");
    }
    widget = label;
  } else if (part.kind == EPart::kList) {
    auto* list = new QListWidget(this);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(CSkinCatalogue::kChoiceSize, CSkinCatalogue::kChoiceSize));
    list->setFrameStyle(QFrame::NoFrame);
    list->setStyleSheet(QString("background: %1;").arg(KeyColour("[SKIN_LIST_COL]").name()));
    // Lists each skin folder under the working folder, using its choice.bmp as the icon; these are
    // the same folders that main walks.
    for (const QString& skin : QDir("./Skins").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      list->addItem(new QListWidgetItem(QIcon(QPixmap("./Skins/" + skin + "/choice.bmp")), skin));
    widget = list;
  } else if (part.kind == EPart::kAnimation) {
    auto* frame = new QLabel(this);
    frame->setPixmap(QPixmap(SkinFilePath("/main_tobriG_01.bmp")));
    widget = frame;
  }
  if (widget) widget->setGeometry(rect);
}

void CPreviewWindow::PlaceScheduleRows() {
  // The first two rows are ticked, the second row is set to PM, and the hours read 7 and 6; every
  // other field reads 0.
  for (int row = 0; row < 9; ++row) {
    int top = kRowTop + row * kRowPitch;
    auto* on = new QCheckBox(this);
    on->setChecked(row < 2);
    on->move(kCheckX, top + 3);
    auto* ampm = new QComboBox(this);
    ampm->addItems({"AM", "PM"});
    ampm->setCurrentIndex(row == 1 ? 1 : 0);
    ampm->setGeometry(kAmPmX, top, kAmPmWidth, kRowHeight);
    for (int x : {kHourX, kMinuteX}) {
      auto* field = new QLineEdit(row == 0 && x == kHourX ? "7" : row == 1 && x == kHourX ? "6" : "0", this);
      field->setAlignment(Qt::AlignRight);
      field->setGeometry(x, top, kFieldWidth, kRowHeight);
    }
  }
}

void CPreviewWindow::paintEvent(QPaintEvent*) {
  // The background is painted on every paint. Only the main window, and only when its layout has a
  // [MAIN_TOBRI] area, also gets the big picture.
  PaintBitmapFile(this, SkinFilePath(window_.background));
  int area[4];
  if (std::string(window_.name) != "main" || !Values("[MAIN_TOBRI]", area, 4)) return;
  QImage bird(SkinFilePath("/tobri_big.bmp"));
  bird = bird.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < bird.height(); ++y)
    for (int x = 0; x < bird.width(); ++x)
      if ((bird.pixel(x, y) | 0xFF000000) == qRgb(0, 0, 255)) bird.setPixel(x, y, 0);
  // The picture's left edge sits at the area's horizontal middle and its top at the area's top; an
  // area at x 100 that is 80 wide puts it at x 140.
  QPainter(this).drawImage(area[0] + area[2] / 2, area[1], bird);
}

QImage CPreviewWindow::Snapshot() {
  QImage shot = grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // Without a mask, the whole rectangle counts as the window's shape.
  QRegion shape = mask().isEmpty() ? QRegion(rect()) : mask();
  QImage out(shot.size(), QImage::Format_ARGB32);
  QPainter painter(&out);
  const int cell = 8;
  // Draws an 8-pixel checkerboard where parity of (x + y) / cell picks the shade: the cell at 0,0
  // is light and the cell at 8,0 is gray.
  for (int y = 0; y < out.height(); y += cell)
    for (int x = 0; x < out.width(); x += cell)
      painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(200, 200, 200) : QColor(245, 245, 245));
  // Clipping to the shape lets only pixels inside the window cover the board, so the holes show
  // the checkerboard.
  painter.setClipRegion(shape);
  painter.drawImage(0, 0, shot);
  return out;
}
