// What a skin's files may be: only plain files are read, never waited on,
// and a bitmap counts only when it holds every pixel it declares, within
// the size a skin may have.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "bitmaphelpers.h"
#include "hostilefiles.h"
#include "skinbitmap.h"
#include "skinfile.h"
#include "skinlayout.h"
#include "tempdir.h"
#include "widgettest.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough that code which waits for the pipe's writer is seen waiting.
constexpr auto kLateWriter = 2s;

// A solid picture; only its size and pixel format matter to the tests below.
QImage Picture(int width, int height, QImage::Format format = QImage::Format_RGB32) {
  QImage image(width, height, format);
  image.fill(Qt::darkCyan);
  return image;
}

// `make` builds one kind of filesystem entry at the given path, and `readable` says whether the
// readers should accept it.
struct TKindCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  bool readable;
  friend void PrintTo(const TKindCase& c, std::ostream* os) { *os << c.name; }
};

class SkinFileKinds : public ::testing::TestWithParam<TKindCase> {
 protected:
  void SetUp() override {
    TestApp();
    // Each case builds its entry before the test body runs, at path_.
    GetParam().make(path_);
  }
  // Runs `read` with a writer coming to the pipe late; fails when `read`
  // waited for it.
  template <typename Read>
  void WithoutWaiting(Read read) {
    struct stat st {};
    // stat follows symbolic links, so LinkToPipe is treated as a pipe here too.
    bool pipe = stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    // The writer reaches a pipe only after kLateWriter. A reader that blocked opening the pipe
    // would return after the write, and Wrote() would then be true.
    CLatePipeWriter late(path_, pipe ? kLateWriter : 0ms);
    read();
    if (pipe) EXPECT_FALSE(late.Wrote()) << "it waited for the pipe's writer";
  }
  CTempDir dir_;
  // Named like a skin's background file.
  fs::path path_ = dir_ / "main_bg.bmp";
};

// CSkinFile, GetBitmapFileSize and CSkinLayout::ReadFile are each checked to accept or refuse the
// same entry without blocking on a pipe.
TEST_P(SkinFileKinds, OnlyAPlainFileIsRead) {
  WithoutWaiting([&] { EXPECT_EQ(CSkinFile(QString::fromStdString(path_.string())).IsOpen(), GetParam().readable); });
  int width = 0, height = 0;
  WithoutWaiting([&] {
    EXPECT_EQ(GetBitmapFileSize(QString::fromStdString(path_.string()), &width, &height), GetParam().readable);
  });
  std::string text;
  WithoutWaiting([&] { EXPECT_EQ(CSkinLayout::ReadFile(path_.string(), &text), GetParam().readable); });
}

// A relative name, so the links below resolve it against their own folder, where the target is
// made.
const fs::path kTarget = "target.bmp";
void MakeBitmap(const fs::path& path) { WriteBytes(path, BmpBytes(Picture(30, 20))); }

// The device case links to /dev/zero, which could be read forever. The folder and missing cases
// must also come out unreadable.
INSTANTIATE_TEST_SUITE_P(Kinds, SkinFileKinds,
                         ::testing::Values(TKindCase{"Regular", MakeBitmap, true},
                                           TKindCase{"LinkToRegular",
                                                     [](const fs::path& p) {
  MakeBitmap(p.parent_path() / kTarget);
  fs::create_symlink(kTarget, p);
                                                     },
                                                     true},
                                           TKindCase{"Pipe", [](const fs::path& p) { ASSERT_TRUE(MakePipe(p)); },
                                                     false},
                                           TKindCase{"LinkToPipe",
                                                     [](const fs::path& p) {
  ASSERT_TRUE(MakePipe(p.parent_path() / kTarget));
  fs::create_symlink(kTarget, p);
                                                     },
                                                     false},
                         TKindCase{"Device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
                         TKindCase{"Folder", [](const fs::path& p) { fs::create_directory(p); }, false},
                         TKindCase{"Missing", [](const fs::path&) {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct TBitmapCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  // A default QSize is invalid and means GetBitmapFileSize must report failure.
  QSize expected;  // invalid: no bitmap
  friend void PrintTo(const TBitmapCase& c, std::ostream* os) { *os << c.name; }
};

class SkinBitmaps : public ::testing::TestWithParam<TBitmapCase> {};

TEST_P(SkinBitmaps, CountOnlyWhenWholeAndWithinSize) {
  TestApp();
  CTempDir dir;
  const fs::path path = dir / "main_bg.bmp";
  GetParam().make(path);
  int width = 0, height = 0;
  bool read = GetBitmapFileSize(QString::fromStdString(path.string()), &width, &height);
  EXPECT_EQ(read, GetParam().expected.isValid());
  if (read) {
    EXPECT_EQ(QSize(width, height), GetParam().expected);
  }
}

// One pixel past the largest side a skin bitmap may have.
constexpr int kTooWide = CSkinBitmap::kMaxSide + 1;

// For 30 by 20 RGB32 pixels, 30 * 20 * 4 = 2400 pixel bytes. CutInHalf drops 1200 of them,
// HeaderOnly drops all, and CutByAByte drops one, and each is refused. The hollow files and the
// one-bit TooWide file keep small files that declare large sizes.
INSTANTIATE_TEST_SUITE_P(
    Contents, SkinBitmaps,
    ::testing::Values(
        TBitmapCase{"TrueColour", MakeBitmap, QSize(30, 20)},
        TBitmapCase{"Indexed",
                    [](const fs::path& p) {
  WriteBytes(p, BmpBytes(Picture(30, 20).convertToFormat(QImage::Format_Indexed8)));
                    },
                    QSize(30, 20)},
        TBitmapCase{"OnePixel", [](const fs::path& p) { WriteBytes(p, BmpBytes(Picture(1, 1))); }, QSize(1, 1)},
        TBitmapCase{"CutByAByte", [](const fs::path& p) { WriteCutBmp(p, Picture(30, 20), 1); }, QSize()},
        TBitmapCase{"CutInHalf", [](const fs::path& p) { WriteCutBmp(p, Picture(30, 20), 30 * 20 * 2); }, QSize()},
        TBitmapCase{"HollowHuge", [](const fs::path& p) { WriteHollowBmp(p, 5500, 5500); }, QSize()},
        TBitmapCase{"HollowSmall", [](const fs::path& p) { WriteHollowBmp(p, 30, 20); }, QSize()},
        TBitmapCase{"TooWide",
                    [](const fs::path& p) { WriteBytes(p, BmpBytes(Picture(kTooWide, 1, QImage::Format_Mono))); },
                    QSize()},
        TBitmapCase{"HeaderOnly", [](const fs::path& p) { WriteCutBmp(p, Picture(30, 20), 30 * 20 * 4); }, QSize()},
        TBitmapCase{"NotAPicture", [](const fs::path& p) { WriteBytes(p, "BM and then some words"); }, QSize()},
        TBitmapCase{"Empty", [](const fs::path& p) { WriteBytes(p, ""); }, QSize()}),
    [](const auto& info) { return std::string(info.param.name); });

// The chooser's previews are shown at 64 x 64: one declaring far more is
// not decoded at all.
TEST(SkinPreview, APictureFarLargerThanItsPlaceIsNotDecoded) {
  // A width of 64 * kPreviewScale still previews, one pixel more is refused by ReadPreview, and
  // Read still decodes that same file.
  TestApp();
  CTempDir dir;
  const QSize shown(64, 64);
  const fs::path fits = dir / "fits.bmp", large = dir / "large.bmp";
  WriteBytes(fits, BmpBytes(Picture(shown.width() * CSkinBitmap::kPreviewScale, 10)));
  WriteBytes(large, BmpBytes(Picture(shown.width() * CSkinBitmap::kPreviewScale + 1, 10)));
  EXPECT_FALSE(CSkinBitmap::ReadPreview(QString::fromStdString(fits.string()), shown).isNull());
  EXPECT_TRUE(CSkinBitmap::ReadPreview(QString::fromStdString(large.string()), shown).isNull());
  EXPECT_FALSE(CSkinBitmap::Read(QString::fromStdString(large.string())).isNull());
}

}  // namespace
}  // namespace tobri::test
