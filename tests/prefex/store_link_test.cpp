// A settings store kept as a link, as dotfile managers keep it: writes go
// through the link into the file it leads to, and the link stays a link.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "prefex.h"
#include "regdocument.h"
#include "tempdir.h"

namespace fs = std::filesystem;

namespace {

class StoreLink : public ::testing::Test {
 protected:
  CTempDir home_;
  CScopedEnv env_{"XDG_CONFIG_HOME", home_.str()};
  // folder_ must exist because the link is created inside it; dotfiles_ holds the link targets.
  const fs::path folder_ = home_ / "Tobri";
  const fs::path store_ = folder_ / "HKCU.reg";
  const fs::path dotfiles_ = home_ / "dotfiles";

  void SetUp() override {
    fs::create_directories(folder_);
    fs::create_directories(dotfiles_);
  }

  // The names in `folder` that hold ".tmp.": temporary files left behind.
  static std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().find(".tmp.") != std::string::npos)
        found.push_back(entry.path().filename().string());
    return found;
  }
};

struct TLinkCase {
  friend void PrintTo(const TLinkCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  // Makes the link at `store` into `dotfiles` and returns the file it leads to.
  std::function<fs::path(const fs::path& store, const fs::path& dotfiles)> make;
  const char* before;  // the target's bytes before the write; nullptr: no file yet
  bool damaged;        // whether those bytes are no settings text
};

class StoreThroughLink : public StoreLink, public ::testing::WithParamInterface<TLinkCase> {};

TEST_P(StoreThroughLink, WritesTheTargetAndKeepsTheLink) {
  const TLinkCase& c = GetParam();
  // make creates the link and returns the file that the write should reach through it.
  const fs::path target = c.make(store_, dotfiles_);
  if (c.before) {
    std::ofstream(target, std::ios::binary) << c.before;
    // The target starts as 0644, so the final check shows the write narrowed it to 0600.
    fs::permissions(target,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  }
  // The link's own text is compared after the write, to show the link was not rewritten.
  const std::string linkText = fs::read_symlink(store_).string();

  // Captures this process's standard error so the damaged case's message can be checked, and so
  // the other cases can be checked for silence.
  testing::internal::CaptureStderr();
  ASSERT_EQ(CPrefex().SetVolume(30), 1);
  const std::string err = testing::internal::GetCapturedStderr();

  // The link must still be a link, still leading to the same place.
  ASSERT_TRUE(fs::is_symlink(store_)) << "the link was replaced by a file";
  EXPECT_EQ(fs::read_symlink(store_).string(), linkText);
  CRegDocument doc;
  EXPECT_TRUE(doc.Parse(ReadFile(target))) << ReadFile(target);
  uint32_t volume = 0;
  ASSERT_EQ(CPrefex().GetVolume(&volume), 1);
  EXPECT_EQ(volume, 30u);
  struct stat st {};
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  // The target must end as a regular file with mode 0600.
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary files remain beside the link or beside the target.
  EXPECT_TRUE(Temporaries(folder_).empty());
  EXPECT_TRUE(Temporaries(target.parent_path()).empty());

  // A damaged target is kept beside the target, never beside the link.
  const fs::path kept = target.string() + ".damaged";
  EXPECT_EQ(fs::exists(kept), c.damaged);
  EXPECT_FALSE(fs::exists(store_.string() + ".damaged"));
  if (c.damaged) {
    EXPECT_EQ(ReadFile(kept), c.before) << "the damaged file is kept beside the target";
    EXPECT_NE(err.find(kept.string()), std::string::npos) << err;
  } else {
    EXPECT_EQ(err, "");
  }
}

constexpr char kSettings[] =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\Daltrex]\n"
    "\"Value03\"=dword:00000014\n";

INSTANTIATE_TEST_SUITE_P(Store, StoreThroughLink,
                         ::testing::Values(TLinkCase{"absolute_link",
                                                     [](const fs::path& store, const fs::path& dotfiles) {
  fs::create_symlink(dotfiles / "tobri.reg", store);
  return dotfiles / "tobri.reg";
                                                     },
                                                     kSettings, false},
                                           TLinkCase{"relative_link",
                                                     [](const fs::path& store, const fs::path& dotfiles) {
  // Resolved from the link's own folder, ../dotfiles/tobri.reg leads from the store folder into
  // the dotfiles folder.
  fs::create_symlink("../dotfiles/tobri.reg", store);
  return dotfiles / "tobri.reg";
                                                     },
                                                     kSettings, false},
                         TLinkCase{"link_to_a_relative_link",
                                   [](const fs::path& store, const fs::path& dotfiles) {
  fs::create_directories(dotfiles / "real");
  // The inner link resolves against dotfiles, so the chain ends at dotfiles/real/tobri.reg.
  fs::create_symlink("real/tobri.reg", dotfiles / "tobri.reg");
  fs::create_symlink(dotfiles / "tobri.reg", store);
  return dotfiles / "real" / "tobri.reg";
                                   },
                                   kSettings, false},
                         TLinkCase{"link_to_no_file_yet",
                                   [](const fs::path& store, const fs::path& dotfiles) {
  fs::create_symlink(dotfiles / "tobri.reg", store);
  return dotfiles / "tobri.reg";
                                   },
                                   nullptr, false},
    TLinkCase{"link_to_a_damaged_file",
              [](const fs::path& store, const fs::path& dotfiles) {
  fs::create_symlink(dotfiles / "tobri.reg", store);
  return dotfiles / "tobri.reg";
              },
              "\x7f"
              "ELF binary garbage",
              true}),
    [](const auto& info) { return std::string(info.param.name); });

// A temporary file a killed writer left beside the target goes at the next
// write, as it does beside a store that is no link; other files there stay.
TEST_F(StoreLink, TemporaryFilesBesideTheTargetGoAtTheNextWrite) {
  // Only leftovers that carry the target's name with a number after ".tmp." go;
  // tobri.reg.tmp.notes and other.reg.tmp.4244 stay.
  fs::create_symlink(dotfiles_ / "tobri.reg", store_);
  const std::vector<std::string> left = {"tobri.reg.tmp.4242", "tobri.reg.damaged.tmp.4243"};
  const std::vector<std::string> others = {"tobri.reg.tmp.notes", "other.reg.tmp.4244"};
  for (const std::string& name : left) std::ofstream(dotfiles_ / name) << "\"Value0";
  for (const std::string& name : others) std::ofstream(dotfiles_ / name) << "not ours";

  ASSERT_EQ(CPrefex().SetVolume(30), 1);
  for (const std::string& name : left) EXPECT_FALSE(fs::exists(dotfiles_ / name)) << name;
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(dotfiles_ / name)) << name;
}

struct TForeignCase {
  friend void PrintTo(const TForeignCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::function<fs::path(const fs::path& dotfiles)> make;  // the link's target
};

class StoreLinkToSomethingElse : public StoreLink, public ::testing::WithParamInterface<TForeignCase> {};

// A link that leads to no file (a folder, /dev/null to keep nothing, a
// loop) is left alone with what it leads to, mode and all; nothing is
// written and a line says why.
TEST_P(StoreLinkToSomethingElse, LeavesLinkAndTargetAlone) {
  const fs::path target = GetParam().make(dotfiles_);
  fs::create_symlink(target, store_);
  struct stat before {};
  // stat follows the link; for the loop it fails, so targetExists is false and only the link and
  // the absence of .damaged files are checked.
  const bool targetExists = stat(target.c_str(), &before) == 0;

  testing::internal::CaptureStderr();
  // The write is refused with 0, and the error line names the store path.
  EXPECT_EQ(CPrefex().SetVolume(30), 0);
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_NE(err.find(store_.string()), std::string::npos) << err;
  EXPECT_TRUE(fs::is_symlink(store_) && fs::read_symlink(store_) == target) << "the link was replaced";
  // symlink_status is used so that a .damaged link would be found even if it leads nowhere.
  EXPECT_FALSE(fs::exists(fs::symlink_status(store_.string() + ".damaged")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + ".damaged")));
  struct stat after {};
  if (targetExists) {
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    // An unchanged mode and inode show the target was neither rewritten nor replaced.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

INSTANTIATE_TEST_SUITE_P(Store, StoreLinkToSomethingElse,
                         ::testing::Values(TForeignCase{"a_folder",
                                                        [](const fs::path& dotfiles) {
  fs::create_directories(dotfiles / "shared");
  // The folder gets mode 0755, which must still be its mode afterwards.
  fs::permissions(dotfiles / "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
  return dotfiles / "shared";
                                                        }},
                                           TForeignCase{"dev_null",
                                                        [](const fs::path&) { return fs::path("/dev/null"); }},
                                           TForeignCase{"a_loop",
                                                        [](const fs::path& dotfiles) {
  // a and b lead to each other, so resolving either one never ends.
  fs::create_symlink(dotfiles / "b", dotfiles / "a");
  fs::create_symlink(dotfiles / "a", dotfiles / "b");
  return dotfiles / "a";
                                                        }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
