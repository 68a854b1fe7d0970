// What an installation holds under its prefix, as `cmake --install` makes it
// and as the Debian package carries it under /usr: the `tobri` command, the
// player's own folder lib/tobri (programs, libraries, skins, service.ini,
// the demo station), the desktop entry, metainfo, icons and documents.
#pragma once

#include <sys/stat.h>

#include <QImage>
#include <QString>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace tobri::test {

struct TInstalledFile {
  const char* path;
  bool program;
};

inline constexpr TInstalledFile kInstalledFiles[] = {
    {"bin/tobri", true},
    {"lib/tobri/Tobri", true},
    {"lib/tobri/Launch", true},
    {"lib/tobri/tobri-register", true},
    {"lib/tobri/tobri-station", true},
    {"lib/tobri/lib/libPrefex.so", false},
    {"lib/tobri/lib/libWirel.so", false},
    {"lib/tobri/service.ini", false},
    {"lib/tobri/Skins/Tobri2/skininfo.ini", false},
    {"lib/tobri/Skins/Radiola/skininfo.ini", false},
    {"lib/tobri/station/members.txt", false},
    {"lib/tobri/station/media/L-FM_300k.asf", false},
    {"share/applications/tobri.desktop", false},
    {"share/metainfo/com.morvane.tobri.metainfo.xml", false},
    {"share/man/man1/tobri.1.gz", false},
    {"share/doc/tobri/copyright", false},
    {"share/doc/tobri/changelog.gz", false},
};

// Never installed: the station's test key, and what the player makes in its
// folder when it runs.
inline constexpr const char* kNotInstalled[] = {"lib/tobri/station/tls", "lib/tobri/Log", "lib/tobri/First"};

inline constexpr int kThemeIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

inline std::filesystem::path ThemeIcon(const std::filesystem::path& prefix, int size) {
  std::string folder = std::to_string(size) + "x" + std::to_string(size);
  return prefix / "share/icons/hicolor" / folder / "apps/tobri.png";
}

inline void ExpectLayout(const std::filesystem::path& prefix) {
  for (const TInstalledFile& file : kInstalledFiles) {
    struct stat st {};
    ASSERT_EQ(stat((prefix / file.path).c_str(), &st), 0) << file.path;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << file.path;
    EXPECT_EQ((st.st_mode & S_IXUSR) != 0, file.program) << file.path;
  }
  for (const char* path : kNotInstalled) EXPECT_FALSE(std::filesystem::exists(prefix / path)) << path;
  for (int size : kThemeIconSizes) {
    QImage icon(QString::fromStdString(ThemeIcon(prefix, size).string()));
    EXPECT_EQ(icon.size(), QSize(size, size)) << ThemeIcon(prefix, size);
  }
}

}  // namespace tobri::test
