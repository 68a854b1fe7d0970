/*
 * Writes every bitmap of a skin, plus skininfo.ini, into a folder. Write walks the catalogue's
 * windows. For each one it saves the background, then cuts that background under each button or
 * slider to serve as the control's backdrop. It then writes the mascot characters, banner, dance
 * frames and chooser picture, and finally the layout text. Every step returns false on the first
 * failure, so later files are not written.
 */
#include "skinpainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

#include "artfile.h"
#include "controlart.h"
#include "mascotart.h"
#include "skincatalogue.h"
#include "skinlayout.h"
#include "windowart.h"

namespace {

constexpr int kBigCharacter = 56, kSmallCharacter = 38;

// A key-coloured picture turned into one that shows `backdrop` in its holes.
QImage OverBackdrop(const QImage& keyed, const QColor& backdrop) {
  QImage image = keyed.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xFF000000) == CArtFile::kKey) line[x] = backdrop.rgb();
  }
  return image;
}

}  // namespace

CSkinPainter::CSkinPainter(const CLook& look, const QString& layout) : look_(look) {
  QString text = layout;
  // The line ends are normalised in two passes so mixed ends never double a CR: "a\r\nb\n" becomes
  // "a\nb\n", then "a\r\nb\r\n".
  text.replace("\r\n", "\n").replace("\n", "\r\n");
  layout_ = text.toStdString();
}

bool CSkinPainter::Fail(const QString& why) const {
  // Returns false so callers can write `return Fail(...)`.
  std::fprintf(stderr, "%s\n", qPrintable(why));
  return false;
}

bool CSkinPainter::Write(const QString& folder) {
  for (const TSkinWindow& window : CSkinCatalogue::Windows())
    if (!WriteWindow(window, folder)) return false;
  // The && chain stops at the first failing step, so skininfo.ini is written only after every
  // bitmap has been saved.
  return WriteCharacter(folder) && WriteChoice(folder) &&
         CArtFile::SaveCrLfText(QString::fromStdString(layout_), folder + "/skininfo.ini");
}

bool CSkinPainter::WriteWindow(const TSkinWindow& window, const QString& folder) {
  CWindowArt art(look_, layout_);
  // Size is 0 x 0 when the window's section has no "size" key, so the window is refused before any
  // file is written.
  if (art.Size(window).isEmpty()) return Fail(QString("the look gives no size for window ") + window.name);
  QImage background = art.Background(window);
  if (!CArtFile::SaveBitmap(background, folder + window.background)) return false;
  for (const TSkinPart& part : window.parts)
    if (!WritePart(part, background, folder)) return false;
  return true;
}

bool CSkinPainter::WritePart(const TSkinPart& part, const QImage& background, const QString& folder) {
  // A part with no stem has no look entry and produces no files, which is not a failure.
  if (!part.stem) return true;
  if (part.kind == EPart::kSlider) return WriteSlider(part, background, folder);
  return WriteButton(part, background, folder);
}

bool CSkinPainter::WriteButton(const TSkinPart& part, const QImage& background, const QString& folder) {
  QStringList drawing = look_.Value("controls", part.stem);
  int at[2];
  // The look's entry must carry at least width, height and two more values; the check comes before
  // any indexing.
  if (drawing.size() < 4) return Fail(QString("the look does not draw ") + part.stem);
  if (!CSkinLayout::GetKeyValues(layout_, part.key, at, 2)) return Fail(QString("the layout lacks ") + part.key);
  // The backdrop is the patch of the background under the control: its position comes from the
  // layout and its size from the look.
  QImage backdrop = background.copy(at[0], at[1], drawing[0].toInt(), drawing[1].toInt());
  CControlArt art(look_);
  std::vector<std::string> files = CSkinCatalogue::PartFiles(part);
  // Each button gets two bitmaps, drawn with the flag false and then true, saved to the first two
  // names that PartFiles gives.
  return CArtFile::SaveBitmap(art.Button(backdrop, drawing, false), folder + files[0].c_str()) &&
         CArtFile::SaveBitmap(art.Button(backdrop, drawing, true), folder + files[1].c_str());
}

bool CSkinPainter::WriteSlider(const TSkinPart& part, const QImage& background, const QString& folder) {
  QStringList drawing = look_.Value("controls", part.stem);
  int at[2];
  if (drawing.size() < 4) return Fail(QString("the look does not draw ") + part.stem);
  if (!CSkinLayout::GetKeyValues(layout_, part.key, at, 2)) return Fail(QString("the layout lacks ") + part.key);
  QImage backdrop = background.copy(at[0], at[1], drawing[0].toInt(), drawing[1].toInt());
  // The third and fourth values size the thumb. The channel is drawn over the backdrop, while the
  // thumb takes only its own size.
  QSize thumb(drawing[2].toInt(), drawing[3].toInt());
  CControlArt art(look_);
  std::vector<std::string> files = CSkinCatalogue::PartFiles(part);
  return CArtFile::SaveBitmap(art.Channel(backdrop, false), folder + files[0].c_str()) &&
         CArtFile::SaveBitmap(art.Channel(backdrop, true), folder + files[1].c_str()) &&
         CArtFile::SaveBitmap(art.Thumb(thumb, false), folder + files[2].c_str()) &&
         CArtFile::SaveBitmap(art.Thumb(thumb, true), folder + files[3].c_str());
}

bool CSkinPainter::WriteCharacter(const QString& folder) {
  const TSkinWindow* main = CSkinCatalogue::Window("main");
  QImage background = CWindowArt(look_, layout_).Background(*main);
  CMascotArt mascot(look_);
  int area[6];
  if (!CSkinLayout::GetKeyValues(layout_, "[MAIN_TOBRI]", area, 4)) return Fail("the layout lacks [MAIN_TOBRI]");
  // The matte is the background pixel at the centre of the [MAIN_TOBRI] area; e.g. an area of 10,
  // 20, 60, 40 samples (40, 40).
  QColor matte = background.pixelColor(area[0] + area[2] / 2, area[1] + area[3] / 2);
  if (!CArtFile::SaveBitmap(mascot.Character(kBigCharacter, matte), folder + "/tobri_big.bmp") ||
      !CArtFile::SaveBitmap(mascot.Character(kSmallCharacter, matte), folder + "/tobri_small.bmp") ||
      !CArtFile::SaveBitmap(Banner(), folder + "/event_null.bmp"))
    return false;
  // The same six-slot array is reused: [MAIN_TOBRI_G] needs six values, where x, y, width and
  // height give the dance area and the fifth gives the frame count.
  if (!CSkinLayout::GetKeyValues(layout_, "[MAIN_TOBRI_G]", area, 6)) return Fail("the layout lacks [MAIN_TOBRI_G]");
  // Only the low eight bits of the fifth value count, so there are at most 255 frames.
  int frames = area[4] & 0xFF;
  QImage backdrop = background.copy(area[0], area[1], area[2], area[3]);
  for (int frame = 0; frame < frames; ++frame) {
    // File numbers start at 1, while Frame takes a 0-based index.
    QString file = folder + CSkinCatalogue::FrameFile(frame + 1).c_str();
    if (!CArtFile::SaveBitmap(mascot.Frame(backdrop, frame, frames), file)) return false;
  }
  return true;
}

// The banner the main window shows while no event runs.
QImage CSkinPainter::Banner() const {
  QImage canvas = CArtFile::Canvas(CSkinCatalogue::kBannerWidth, CSkinCatalogue::kBannerHeight);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, canvas.width(), canvas.height());
  fill.setColorAt(0, look_.Colour("bannerFrom"));
  fill.setColorAt(1, look_.Colour("bannerTo"));
  painter.fillRect(canvas.rect(), fill);
  // With the bird three pixels from the top, a side of height - 6 leaves an equal margin below.
  int side = canvas.height() - 6;
  // The bird is flattened onto bannerFrom and its key pixels become bannerFrom too, so it sits on
  // that solid colour rather than on the gradient.
  QImage bird = CMascotArt(look_).Character(side, look_.Colour("bannerFrom"));
  painter.drawImage(6, 3, OverBackdrop(bird, look_.Colour("bannerFrom")));
  QFont font(look_.Style("font", "DejaVu Sans"));
  font.setPixelSize(15);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(look_.Colour("bannerText"));
  // The title occupies the upper half to the right of the bird; the slogan uses the same box moved
  // down by its height less 4.
  QRect text(side + 14, 5, canvas.width() - side - 18, canvas.height() / 2);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, "TOBRI RADIO");
  font.setPixelSize(11);
  font.setBold(false);
  painter.setFont(font);
  painter.drawText(text.translated(0, text.height() - 4), Qt::AlignLeft | Qt::AlignVCenter, "Tune in, sing along!");
  painter.end();
  return CArtFile::Flatten(canvas, Qt::black);
}

// The chooser's picture of the skin: its main window, shrunk.
bool CSkinPainter::WriteChoice(const QString& folder) {
  const TSkinWindow* main = CSkinCatalogue::Window("main");
  QColor backdrop = look_.Colour("choiceBack");
  QImage window = OverBackdrop(CWindowArt(look_, layout_).Background(*main), backdrop);
  int side = CSkinCatalogue::kChoiceSize;
  QImage choice(side, side, QImage::Format_RGB32);
  choice.fill(backdrop);
  QPainter painter(&choice);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Scaling to side - 4 while keeping the aspect ratio leaves a margin of at least 2 px, and the
  // next line centres the result.
  QImage small = window.scaled(side - 4, side - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  painter.drawImage((side - small.width()) / 2, (side - small.height()) / 2, small);
  painter.end();
  return CArtFile::SaveBitmap(CArtFile::Flatten(choice, backdrop), folder + "/choice.bmp");
}
