#pragma once
// Helpers of the information and about window tests: the shipped skins and
// two made-up ones under ./Skins, the layout keys read straight from a skin's
// file, a parent that records the messages it is sent, a $BROWSER script
// that records the pages it was asked to open, and message boxes answered
// as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "boxanswerer.h"
#include "files.h"
#include "globals.h"
#include "messageevent.h"
#include "messagerecorder.h"
#include "qtapp.h"
#include "qtwait.h"
#include "tempdir.h"

namespace skintest {

namespace fs = std::filesystem;

// The two skins the program ships.
inline const std::vector<std::string> kShippedSkins = {"Tobri2", "Radiola"};
// A skin folder with a layout file and no bitmaps at all.
inline const char* const kBareSkin = "Bare";
// The information and about backgrounds of Tobri2 with a layout that places
// the title and the description but sets no colour, no button and no link.
inline const char* const kSparseSkin = "Sparse";

inline fs::path ShippedSkins() { return fs::path(std::getenv("TOBRI_BIN_DIR")) / "Skins"; }

// Makes ./Skins in the test's folder once: links to the shipped skins and
// the two made-up ones.
inline void PrepareSkins() {
  fs::create_directories("Skins");
  for (const std::string& skin : kShippedSkins)
    if (!fs::exists(fs::path("Skins") / skin))
      fs::create_directory_symlink(ShippedSkins() / skin, fs::path("Skins") / skin);
  fs::create_directories(fs::path("Skins") / kBareSkin);
  fs::copy_file(ShippedSkins() / "Tobri2" / "skininfo.ini", fs::path("Skins") / kBareSkin / "skininfo.ini",
                fs::copy_options::overwrite_existing);
  fs::path sparse = fs::path("Skins") / kSparseSkin;
  fs::create_directories(sparse);
  for (const char* file : {"info_bg.bmp", "about_bg.bmp"})
    fs::copy_file(ShippedSkins() / "Tobri2" / file, sparse / file, fs::copy_options::overwrite_existing);
  std::ofstream(sparse / "skininfo.ini", std::ios::binary)
      << "[INFO_TITLE]20,52,240,22\r\n[INFO_EDIT]20,84,240,108\r\n";
}

// What every test program of these windows does first.
inline void SetUpSkinnedWindowTests() {
  EnsureQtApp();
  QLocale::setDefault(QLocale(QLocale::English));
  PrepareSkins();
}

inline void UseSkin(const std::string& name) {
  g_strSkinName = name;
  g_strSkinInfo = ReadFile(fs::path("Skins") / name / "skininfo.ini");
}

inline fs::path SkinFile(const std::string& file) { return fs::path("Skins") / g_strSkinName / file; }

// The numbers after `key` in the current skin's layout file, read here
// independently of the program's reader; nothing when the key is missing.
inline std::optional<std::vector<int>> Key(const std::string& key) {
  std::smatch match;
  std::string escaped = std::regex_replace(key, std::regex(R"([\[\]])"), R"(\$&)");
  if (!std::regex_search(g_strSkinInfo, match, std::regex(escaped + R"(([0-9]+(?:,[0-9]+)*))"))) return std::nullopt;
  std::vector<int> values;
  std::string list = match[1];
  std::regex number("[0-9]+");
  for (std::sregex_iterator it(list.begin(), list.end(), number), end; it != end; ++it)
    values.push_back(std::stoi(it->str()));
  return values;
}

// $BROWSER for one test: a script that appends each address it is given to a file.
class CBrowserRecorder {
 public:
  CBrowserRecorder() {
    std::ofstream(script_) << "#!/bin/sh\necho \"$@\" >> '" << opened_.string() << "'\n";
    fs::permissions(script_, fs::perms::owner_all);
  }
  // What was opened, once `count` pages were (or 5 s passed).
  std::vector<std::string> Opened(size_t count) const {
    ProcessEventsUntil([&] { return Lines().size() >= count; }, 5000);
    return Lines();
  }

 private:
  std::vector<std::string> Lines() const {
    std::ifstream in(opened_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  CTempDir dir_;
  fs::path script_ = dir_ / "browser.sh";
  fs::path opened_ = dir_ / "opened.txt";
  CScopedEnv browser_{"BROWSER", script_.string()};
  // No windows to find: the signed-in hand-off waits its time out, then opens the page.
  CScopedEnv display_{"DISPLAY", ""};
};

// Where the window sits against a key colour: a pixel of the background
// that is pure blue, and one that is not.
inline std::optional<QPoint> FirstPixel(const QImage& image, bool keyColour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((qRgb(qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y))) == qRgb(0, 0, 255)) ==
          keyColour)
        return QPoint(x, y);
  return std::nullopt;
}

// Saves what a window shows when $TOBRI_TEST_SHOTS names a folder, to look at.
inline void SaveShot(QWidget* window, const std::string& name) {
  if (const char* dir = std::getenv("TOBRI_TEST_SHOTS"))
    window->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

}  // namespace skintest
