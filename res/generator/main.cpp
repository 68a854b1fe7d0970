// tobri-resgen FALLBACK OUT: draws the program's own resources into OUT:
// the log-in and about windows used when a skin has none (from the look and
// layout in FALLBACK), the default chooser picture, the icons (also for the
// desktop's icon theme), the menu images and the click sound.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <cstdio>

#include "artfile.h"
#include "iconpainter.h"
#include "look.h"
#include "mascotart.h"
#include "resourceids.h"
#include "skincatalogue.h"
#include "skinpainter.h"

namespace {

// Pairs a file the skin painter writes under the scratch folder with the resource id its copy is
// named after.
struct TRename {
  const char* file;
  int id;
};

// Skin files of the fallback windows and the resource ids they become.
const TRename kFallbackBitmaps[] = {{"/log_bg.bmp", IDB_LOG_BG},
                                    {"/log_btn_ok_up.bmp", IDB_LOG_OK_UP},
                                    {"/log_btn_ok_dn.bmp", IDB_LOG_OK_DN},
                                    {"/log_btn_cancel_up.bmp", IDB_LOG_CANCEL_UP},
                                    {"/log_btn_cancel_dn.bmp", IDB_LOG_CANCEL_DN},
                                    {"/log_btn_member_up.bmp", IDB_LOG_MEMBER_UP},
                                    {"/log_btn_member_dn.bmp", IDB_LOG_MEMBER_DN},
                                    {"/log_btn_find_up.bmp", IDB_LOG_FIND_UP},
                                    {"/log_btn_find_dn.bmp", IDB_LOG_FIND_DN},
                                    {"/log_chk_save_up.bmp", IDB_LOG_SAVE_OFF},
                                    {"/log_chk_save_dn.bmp", IDB_LOG_SAVE_ON},
                                    {"/about_bg.bmp", IDB_ABOUT_BG},
                                    {"/about_btn_ok_up.bmp", IDB_ABOUT_OK_UP},
                                    {"/about_btn_ok_dn.bmp", IDB_ABOUT_OK_DN},
                                    {"/skin_bg.bmp", IDB_SKIN_BG},
                                    {"/skin_btn_ok_up.bmp", IDB_SKIN_OK_UP},
                                    {"/skin_btn_ok_dn.bmp", IDB_SKIN_OK_DN},
                                    {"/skin_btn_cancel_up.bmp", IDB_SKIN_CANCEL_UP},
                                    {"/skin_btn_cancel_dn.bmp", IDB_SKIN_CANCEL_DN}};

// Menu glyphs in the tool-bar's slot order.
const EIcon kToolBarIcons[] = {EIcon::kHide, EIcon::kView,    EIcon::kCalendar, EIcon::kPlay, EIcon::kStop,
                               EIcon::kGear, EIcon::kPalette, EIcon::kInfo,     EIcon::kClose};
// One menu image; the nine glyphs sit side by side in a 144 x 15 strip that CResources cuts up on
// the same grid.
constexpr int kToolBarWidth = 16, kToolBarHeight = 15;

// Paints the log-in, about and skin windows from FALLBACK's look.ini and skininfo.ini into
// OUT/fallback, then copies each kFallbackBitmaps file to OUT/bitmap/<id>.bmp, /log_bg.bmp to
// bitmap/183.bmp for example. A failure returns false at once, leaving the scratch folder.
bool DrawFallbackWindows(const QString& fallback, const QString& out) {
  CLook look;
  QFile layout(fallback + "/skininfo.ini");
  if (!look.Load(fallback + "/look.ini") || !layout.open(QIODevice::ReadOnly)) return false;
  CSkinPainter painter(look, QString::fromUtf8(layout.readAll()));
  QString scratch = out + "/fallback";
  for (const char* name : {"log", "about", "skin"})
    if (!painter.WriteWindow(*CSkinCatalogue::Window(name), scratch)) return false;
  for (const TRename& rename : kFallbackBitmaps) {
    QString target = QString("%1/bitmap/%2.bmp").arg(out).arg(rename.id);
    // QFile::copy does not overwrite, so a file from an earlier run is removed first.
    QFile::remove(target);
    if (!QFile::copy(scratch + rename.file, target)) return false;
  }
  QDir(scratch).removeRecursively();
  return true;
}

// The application icon: a rounded square shaded from bannerFrom to bannerTo with the mascot inset
// over it; at 64 pixels the corners are about 14 pixels and the mascot about 56 pixels wide.
QImage AppIcon(const CLook& look, int size) {
  QImage canvas = CArtFile::Canvas(size, size);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  double corner = size * 0.22;
  QLinearGradient fill(0, 0, 0, size);
  fill.setColorAt(0, look.Colour("bannerFrom"));
  fill.setColorAt(1, look.Colour("bannerTo"));
  painter.setBrush(fill);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), corner, corner);
  QImage bird = CMascotArt(look).Character(size, look.Colour("bannerFrom")).convertToFormat(QImage::Format_ARGB32);
  // Pixels of CArtFile::kKey, alpha ignored, are cleared to transparent so only the character
  // covers the gradient; the ARGB32 conversion above makes that possible.
  for (int y = 0; y < bird.height(); ++y)
    for (int x = 0; x < bird.width(); ++x)
      if ((bird.pixel(x, y) | 0xFF000000) == CArtFile::kKey) bird.setPixel(x, y, 0);
  painter.drawImage(QRectF(size * 0.06, size * 0.08, size * 0.88, size * 0.88), bird);
  return canvas;
}

// Both ids get the same picture, saved as icon/<id>_<size>.png, the names CResources::Icon loads.
bool DrawIcons(const CLook& look, const QString& out) {
  for (int id : {IDI_TOBRI, IDI_TOBRI_SMALL})
    for (int size : {16, 32, 48, 64})
      if (!AppIcon(look, size).save(QString("%1/icon/%2_%3.png").arg(out).arg(id).arg(size))) return false;
  QImage choice = AppIcon(look, CSkinCatalogue::kChoiceSize);
  // The chooser picture is opaque: the icon goes over choiceBack before it is flattened and saved
  // as bitmap/178.bmp.
  QImage flat(choice.size(), QImage::Format_RGB32);
  flat.fill(look.Colour("choiceBack"));
  QPainter(&flat).drawImage(0, 0, choice);
  return CArtFile::SaveBitmap(CArtFile::Flatten(flat, Qt::black),
                              QString("%1/bitmap/%2.bmp").arg(out).arg(IDB_SKIN_DEFAULT));
}

// The program's icon in the desktop's icon theme (hicolor), one file per
// size the theme has folders for; installed with the desktop entry.
const int kThemeIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool DrawThemeIcons(const CLook& look, const QString& out) {
  for (int size : kThemeIconSizes) {
    // QString::arg fills every %2, so 48 gives OUT/hicolor/48x48/apps.
    QString folder = QString("%1/hicolor/%2x%2/apps").arg(out).arg(size);
    if (!QDir().mkpath(folder) || !AppIcon(look, size).save(folder + "/tobri.png")) return false;
  }
  return true;
}

// Slot i is drawn at x = 16 i in menuInk and saved as bitmap/128.png; the order must match
// CResources::ToolBarCommands, which finds an image by slot.
bool DrawToolBar(const CLook& look, const QString& out) {
  int count = static_cast<int>(std::size(kToolBarIcons));
  QImage strip = CArtFile::Canvas(kToolBarWidth * count, kToolBarHeight);
  QPainter painter(&strip);
  for (int slot = 0; slot < count; ++slot)
    CIconPainter::Draw(painter, QRectF(slot * kToolBarWidth, 0, kToolBarWidth, kToolBarHeight), kToolBarIcons[slot],
                       look.Colour("menuInk"));
  // Ends the painting before the strip is saved.
  painter.end();
  return strip.save(QString("%1/bitmap/%2.png").arg(out).arg(IDR_TOOLBAR));
}

// A soft wooden "tock": two quickly fading tones, 16-bit mono.
bool WriteClick(const QString& path) {
  // 9/100 s at 22050 a second is 1984 samples (integer division), 3968 bytes.
  const int rate = 22050, samples = rate * 9 / 100;
  QByteArray data;
  for (int i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / rate;
    // The sum never exceeds 0.9, so scaled by 0.8 of 32767 a sample stays under about 23600 and
    // fits qint16; the high tone is down to about 0.2% of its start by the end.
    double value = 0.55 * std::sin(2 * M_PI * 1320 * t) * std::exp(-t * 70) +
                   0.35 * std::sin(2 * M_PI * 660 * t) * std::exp(-t * 45);
    auto sample = static_cast<qint16>(std::lround(value * 32767 * 0.8));
    // Low byte first, as 16-bit PCM data in WAV is stored.
    data.append(static_cast<char>(sample & 0xFF)).append(static_cast<char>((sample >> 8) & 0xFF));
  }
  auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
  // A 44-byte header: the RIFF size is the 36 bytes after it plus the data, and fmt says PCM, one
  // channel, the rate, two bytes a frame and 16 bits.
  QByteArray wav = "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) +
                   u16(2) + u16(16) + "data" + u32(data.size()) + data;
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: tobri-resgen FALLBACK OUT\n");
    return 2;
  }
  QString fallback = QString::fromLocal8Bit(argv[1]), out = QString::fromLocal8Bit(argv[2]);
  // Unchecked; a folder that could not be made shows up later as a failed save.
  for (const char* folder : {"/bitmap", "/icon", "/wave"}) QDir().mkpath(out + folder);
  CLook look;
  // Each step runs only when every one before it worked; failure gives status 1, wrong arguments
  // 2.
  bool ok = look.Load(fallback + "/look.ini") && DrawFallbackWindows(fallback, out) && DrawIcons(look, out) &&
            DrawThemeIcons(look, out) && DrawToolBar(look, out) &&
            WriteClick(QString("%1/wave/%2.wav").arg(out).arg(IDR_WAVE_CLICK));
  if (!ok) std::fprintf(stderr, "tobri-resgen: failed\n");
  return ok ? 0 : 1;
}
