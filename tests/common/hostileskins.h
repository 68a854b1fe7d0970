#pragma once
// Skins a person might unpack into ./Skins from anywhere, made by the tests
// from a copy of a shipped skin: named pipes where files should be, bitmaps
// cut short or promising far more pixels than they hold, news-line areas
// that are empty or huge, backgrounds that leave no face, missing required
// backgrounds, and folder names the player cannot show or keep. Each is
// either refused as a whole (the skin in force stays), never offered at all
// (its name), or applied safely.
#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hostilefiles.h"

namespace tobri::test {

enum class EOutcome { kRefused, kLeftOut, kApplied };

struct THostileSkin {
  const char* name;  // the case's name, and the folder's where that is usable
  EOutcome outcome;
  // Makes the skin under `skins` from `shipped` (a whole skin's folder) and
  // returns its folder name.
  std::function<std::string(const std::filesystem::path& skins, const std::filesystem::path& shipped)> make;
  friend void PrintTo(const THostileSkin& s, std::ostream* os) { *os << s.name; }
};

namespace hostile {

namespace fs = std::filesystem;

inline fs::path Copy(const fs::path& skins, const fs::path& shipped, const std::string& folder) {
  fs::create_directories(skins);
  fs::copy(shipped, skins / folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  return skins / folder;
}

// The layout's entry of `key` with other values (CR LF kept).
inline void SetKey(const fs::path& skin, const std::string& key, const std::string& values) {
  std::ifstream in(skin / "skininfo.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string escaped = std::regex_replace(key, std::regex(R"([\[\]])"), R"(\$&)");
  std::string changed = std::regex_replace(text.str(), std::regex(escaped + "[^\r]*"), key + values);
  std::ofstream(skin / "skininfo.ini", std::ios::binary | std::ios::trunc) << changed;
}

inline QImage Background(const fs::path& skin, const char* file) {
  return QImage(QString::fromStdString((skin / file).string()));
}

// `file` replaced by what `make` puts at its path (`shipped` holds the original).
inline THostileSkin Replaced(const char* name, EOutcome outcome, const char* file,
                             std::function<void(const fs::path&, const fs::path& shipped)> make) {
  return {name, outcome, [=](const fs::path& skins, const fs::path& shipped) {
            fs::path skin = Copy(skins, shipped, name);
            fs::remove(skin / file);
            make(skin / file, shipped);
            return std::string(name);
          }};
}

inline THostileSkin Layout(const char* name, EOutcome outcome, const char* key, const char* values) {
  return {name, outcome, [=](const fs::path& skins, const fs::path& shipped) {
            SetKey(Copy(skins, shipped, name), key, values);
            return std::string(name);
          }};
}

inline THostileSkin Named(const char* name, std::string folder) {
  return {name, EOutcome::kLeftOut, [=](const fs::path& skins, const fs::path& shipped) {
            Copy(skins, shipped, folder);
            return folder;
          }};
}

// Every pixel the key colour but `face` of them.
inline QImage KeyBlueBut(QImage image, int face) {
  image = image.convertToFormat(QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 255));
  for (int i = 0; i < face; ++i) image.setPixel(i % image.width(), i / image.width(), qRgb(200, 30, 30));
  return image;
}

inline void Pipe(const fs::path& path, const fs::path&) { MakePipe(path); }
inline void Gone(const fs::path&, const fs::path&) {}

}  // namespace hostile

inline const std::vector<THostileSkin>& HostileSkins() {
  using namespace hostile;
  constexpr auto kRefused = EOutcome::kRefused, kApplied = EOutcome::kApplied;
  static const std::vector<THostileSkin> skins =
      {
          Replaced("PipeLayout", kRefused, "skininfo.ini", Pipe),
          Replaced("PipeBackground", kRefused, "main_bg.bmp", Pipe),
          Replaced("PipeLogInBackground", kRefused, "log_bg.bmp", Pipe),
          Replaced("PipeButton", kApplied, "main_btn_play_up.bmp", Pipe),
          Replaced("PipeChoice", kApplied, "choice.bmp", Pipe),
          Replaced("DeviceBackground", kRefused, "mini_bg.bmp",
                   [](const fs::path& p, const fs::path&) { fs::create_symlink("/dev/zero", p); }),
          Replaced("HollowBackground", kRefused, "main_bg.bmp",
                   [](const fs::path& p, const fs::path&) { WriteHollowBmp(p, 5500, 5500); }),
          Replaced("HollowChoice", kApplied, "choice.bmp",
                   [](const fs::path& p, const fs::path&) { WriteHollowBmp(p, 5500, 5500); }),
          Replaced("CutBackground", kRefused, "main_bg.bmp",
                   [](const fs::path& p,
                      const fs::path& shipped) { WriteCutBmp(p, Background(shipped, "main_bg.bmp"), 1); }),
          Replaced("CutButton", kApplied, "main_btn_stop_up.bmp",
                   [](const fs::path& p, const fs::path&) { WriteCutBmp(p, QImage(40, 30, QImage::Format_RGB32), 7); }),
          Replaced(
              "LargerThanScreen", kApplied, "main_bg.bmp",
              [](const fs::path& p, const fs::path&) {
    QImage large(1920, 1080, QImage::Format_RGB888);
    large.fill(qRgb(90, 120, 160));
    WriteBytes(p, BmpBytes(large));
              }),
          Replaced(
              "OnePixelFace", kRefused, "main_bg.bmp",
              [](const fs::path& p, const fs::path& shipped) {
    WriteBytes(p, BmpBytes(KeyBlueBut(Background(shipped, "main_bg.bmp"), 1)));
              }),
                                         Replaced(
                                             "OnePixelBackground", kRefused, "main_bg.bmp",
                                             [](const fs::path& p, const fs::path& shipped) {
    WriteBytes(p, BmpBytes(Background(shipped, "main_bg.bmp").copy(0, 0, 1, 1)));
                                             }),
      Replaced(
          "AllKeyBlue", kRefused, "mini_bg.bmp",
          [](const fs::path& p, const fs::path& shipped) {
    WriteBytes(p, BmpBytes(KeyBlueBut(Background(shipped, "mini_bg.bmp"), 0)));
          }),
      Replaced(
          "OnePixelLogIn", kRefused, "log_bg.bmp",
          [](const fs::path& p, const fs::path& shipped) {
    WriteBytes(p, BmpBytes(KeyBlueBut(Background(shipped, "log_bg.bmp"), 1)));
          }),
      Replaced("NoMainBackground", kRefused, "main_bg.bmp", Gone),
      Replaced("NoMiniBackground", kRefused, "mini_bg.bmp", Gone),
      Replaced("NoChooserBackground", kApplied, "skin_bg.bmp", Gone),
      Layout("TallNewsLine", kApplied, "[MAIN_SCR]", "16,188,448,100000"),
      Layout("EmptyNewsLine", kApplied, "[MAIN_SCR]", "16,188,448,-5"),
      Layout("NoWidthNewsLine", kApplied, "[MINI_SCR]", "78,9,0,18"),
      Named("NotUtf8Name", "\xb1\xe8\xc4\xa1\xbd\xba\xc5\xb2"), Named("LongName", std::string(255, 'k')),
      };
  return skins;
}

}  // namespace tobri::test
