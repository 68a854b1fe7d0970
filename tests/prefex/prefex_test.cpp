/*
 * Checks CPrefex, which keeps settings as values in a registry-export text file under the config
 * home, against that file as CRegDocument reads it back. Each fixture points XDG_CONFIG_HOME at a
 * new temporary folder, so every test starts with no store, and merely constructing a CPrefex
 * writes its defaults. Tests set values through CPrefex, then check both the getters and the
 * file's bytes or parsed values. Cases about other programs sharing the store run the writer in a
 * forked child, so its standard error and exit status can be inspected. Scrambled texts, size
 * limits, damaged files and hand edits each get their own cases.
 */
#include "prefex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "files.h"
#include "regdocument.h"
#include "regstore.h"
#include "tempdir.h"

namespace {

// Exposes the scrambler to the tests.
class CProbePrefex : public CPrefex {
 public:
  // The output is sized to the input, so MakeCode writes into exactly text.size() bytes; encode
  // picks scrambling or unscrambling, and offset is added to each byte's position.
  std::string Code(const std::string& text, bool encode, int offset) {
    std::string out(text.size(), '\0');
    MakeCode(text.c_str(), out.data(), encode, offset);
    return out;
  }
};

class PrefexTest : public ::testing::Test {
 protected:
  // env_ is initialised from home_, which only works because home_ is declared first: members are
  // constructed in declaration order.
  CTempDir home_;
  CScopedEnv env_{"XDG_CONFIG_HOME", home_.str()};

  // Where the tests expect the store: the config home, then the store folder, then HKCU.reg.
  std::string StorePath() const { return (home_.path() / "Tobri" / "HKCU.reg").string(); }
  std::string StoreText() const { return ReadFile(StorePath()); }
  // Replaces the whole store with text, creating the folder first, so a test can plant a file
  // before or behind a live instance.
  void WriteStore(const std::string& text) {
    std::filesystem::create_directories(home_.path() / "Tobri");
    std::ofstream(StorePath(), std::ios::binary) << text;
  }
  // A parse failure is reported together with the file's text, but the partly read document is
  // still returned, so the test carries on.
  CRegDocument Document() const {
    CRegDocument doc;
    EXPECT_TRUE(doc.Parse(StoreText())) << StoreText();
    return doc;
  }
};

// A new profile holds exactly the defaults: three binary values of one zero byte, four zero
// DWORDs, and none of Value07 to Value10.
TEST_F(PrefexTest, FreshProfileGetsExactlyTheDefaults) {
  CPrefex prefex;
  CRegDocument doc = Document();
  const std::string key = "Control Panel\\Daltrex";
  for (const char* name : {"Value00", "Value01", "Value02"}) {
    const TRegValue* v = doc.Find(key, name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->type, CRegDocument::kRegBinary);
    EXPECT_EQ(v->data, std::vector<uint8_t>{0});
  }
  for (const char* name : {"Value03", "Value04", "Value05", "Value06"}) {
    const TRegValue* v = doc.Find(key, name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->type, CRegDocument::kRegDword);
    EXPECT_EQ(v->data, std::vector<uint8_t>(4, 0));
  }
  for (const char* name : {"Value07", "Value08", "Value09", "Value10"}) EXPECT_EQ(doc.Find(key, name), nullptr) << name;

  // The 77 and 9 sentinels show that a failing getter leaves its output alone: PosX, PosY, the
  // schedule option and the schedule block all return 0 on a fresh store, while volume, which is
  // among the defaults, returns 1 and writes 0.
  uint32_t n = 77;
  int flag = 77;
  unsigned char block[18] = {9};
  EXPECT_EQ(prefex.GetPosX(&n), 0);
  EXPECT_EQ(prefex.GetPosY(&n), 0);
  EXPECT_EQ(prefex.GetOptionSchedule(&flag), 0);
  EXPECT_EQ(prefex.GetSchedule(block, 18), 0);
  EXPECT_EQ(n, 77u);
  EXPECT_EQ(flag, 77);
  EXPECT_EQ(block[0], 9);
  EXPECT_EQ(prefex.GetVolume(&n), 1);
  EXPECT_EQ(n, 0u);
}

// After a write, the store's permission bits are exactly 0600: owner read and write, nothing for
// group or others.
TEST_F(PrefexTest, StoreIsPrivateToTheUser) {
  CPrefex prefex;
  prefex.SetVolume(20);
  struct stat st {};
  ASSERT_EQ(stat(StorePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Values written by one instance survive the next instance's constructor; writing the defaults
// does not reset values that are already present.
TEST_F(PrefexTest, ConstructorKeepsExistingValues) {
  {
    CPrefex prefex;
    ASSERT_EQ(prefex.SetVolume(55), 1);
    ASSERT_EQ(prefex.SetSkin("Blue"), 1);
  }
  CPrefex again;
  uint32_t volume = 0;
  std::string skin;
  EXPECT_EQ(again.GetVolume(&volume), 1);
  EXPECT_EQ(volume, 55u);
  EXPECT_EQ(again.GetSkin(&skin), 1);
  EXPECT_EQ(skin, "Blue");
}

// A fresh Value00 is a single zero byte, which reads as an empty text: GetSkin returns 1 but
// leaves the caller's string as it was.
TEST_F(PrefexTest, EmptyStoredTextReadsAsSuccessAndLeavesTheString) {
  CPrefex prefex;
  std::string skin = "unchanged";
  EXPECT_EQ(prefex.GetSkin(&skin), 1);
  EXPECT_EQ(skin, "unchanged");
}

// One scrambled text setting: its setter and getter, its length limit, its scrambling offset, the
// value name it is stored under, and a sample value.
struct TTextCase {
  friend void PrintTo(const TTextCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  int (CPrefex::*set)(const std::string&);
  int (CPrefex::*get)(std::string*);
  size_t limit;
  int offset;
  const char* valueName;
  const char* value;
};

class PrefexText : public PrefexTest, public ::testing::WithParamInterface<TTextCase> {};

// The sample value is set and read back, and its stored bytes must equal the scrambled text
// followed by a zero terminator.
TEST_P(PrefexText, RoundTripsScrambledAndRefusesOverLimit) {
  const TTextCase& c = GetParam();
  CProbePrefex prefex;
  ASSERT_EQ((prefex.*c.set)(c.value), 1);
  std::string back;
  ASSERT_EQ((prefex.*c.get)(&back), 1);
  EXPECT_EQ(back, c.value);

  // Stored scrambled, never in clear.
  std::string stored = StoreText();
  // The clear text must appear nowhere in the file, so scrambling has to change it.
  EXPECT_EQ(stored.find(c.value), std::string::npos);
  CRegDocument doc = Document();
  const TRegValue* v = doc.Find("Control Panel\\Daltrex", c.valueName);
  ASSERT_NE(v, nullptr);
  // The range runs to coded.size() + 1 so it takes in the NUL that c_str() guarantees; "demo" is
  // therefore stored as five bytes.
  std::string coded = prefex.Code(c.value, true, c.offset);
  EXPECT_EQ(v->data, std::vector<uint8_t>(coded.c_str(), coded.c_str() + coded.size() + 1));

  // '!' never scrambles to 0x00 within any of the limits.
  std::string longest(c.limit, '!');
  // A text of exactly the limit is accepted and comes back whole.
  EXPECT_EQ((prefex.*c.set)(longest), 1);
  ASSERT_EQ((prefex.*c.get)(&back), 1);
  EXPECT_EQ(back, longest);

  // One byte over the limit is refused with 0.
  EXPECT_EQ((prefex.*c.set)(longest + "y"), 0);
  ASSERT_EQ((prefex.*c.get)(&back), 1);
  EXPECT_EQ(back, longest) << "a refused text leaves the stored one";
}

// The case name becomes the test-name suffix, for example
// Settings/PrefexText.RoundTripsScrambledAndRefusesOverLimit/password.
INSTANTIATE_TEST_SUITE_P(Settings, PrefexText,
                         ::testing::Values(TTextCase{"id", &CPrefex::SetID, &CPrefex::GetID, 12, CPrefex::kIdOffset,
                                                     "Value01", "demo"},
                                           TTextCase{"password", &CPrefex::SetPW, &CPrefex::GetPW, 20,
                                                     CPrefex::kPasswordOffset, "Value02", "p@ss w0rd~!"},
                                           TTextCase{"skin", &CPrefex::SetSkin, &CPrefex::GetSkin, 199,
                                                     CPrefex::kSkinOffset, "Value00", "Tobri2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Encoding adds position plus offset to each byte. "AAA" with offset 10 becomes 'A'+10, 'A'+11 and
// 'A'+12, that is "KLM", and decoding with the same offset subtracts them again. A 0xff byte at
// position 0 with offset 2 sums to 255 + 0 + 2 = 257, which wraps to 1.
TEST_F(PrefexTest, MakeCodeShiftsByPositionAndOffset) {
  CProbePrefex prefex;
  std::string coded = prefex.Code("AAA", true, 10);
  EXPECT_EQ(coded, std::string({char('A' + 10), char('A' + 11), char('A' + 12)}));
  EXPECT_EQ(prefex.Code(coded, false, 10), "AAA");
  // Arithmetic wraps modulo 256.
  EXPECT_EQ(static_cast<unsigned char>(prefex.Code("\xff", true, 2)[0]), 1);
}

// No printable ASCII character at any position within a text's limit may
// scramble to 0x00, or the stored text would be cut there.
TEST_F(PrefexTest, OffsetsNeverScramblePrintableTextToZero) {
  // Each printable character from 0x20 to 0x7e is tried at every position below the bound;
  // character plus position plus offset must never be a multiple of 256. The skin is checked over
  // its first 161 positions.
  struct {
    int offset;
    size_t positions;
  } cases[] = {{CPrefex::kIdOffset, CPrefex::kMaxIdLength},
               {CPrefex::kPasswordOffset, CPrefex::kMaxPasswordLength},
               {CPrefex::kSkinOffset, 161}};
  for (auto c : cases)
    for (size_t i = 0; i < c.positions; ++i)
      for (int ch = 0x20; ch <= 0x7e; ++ch)
        ASSERT_NE((ch + static_cast<int>(i) + c.offset) % 256, 0) << c.offset << " " << i << " " << ch;
  // The three offsets must also differ from one another.
  EXPECT_NE(CPrefex::kIdOffset, CPrefex::kPasswordOffset);
  EXPECT_NE(CPrefex::kIdOffset, CPrefex::kSkinOffset);
  EXPECT_NE(CPrefex::kPasswordOffset, CPrefex::kSkinOffset);
}

TEST_F(PrefexTest, SkinNameThatWouldScrambleToZeroIsRefused) {
  CPrefex prefex;
  ASSERT_EQ(prefex.SetSkin("Tobri2"), 1);
  // Position 200 with offset 225: 'W' (87) + 200 + 225 = 512.
  std::string name(200, 'a');
  name += 'W';
  // The long name is refused, and the skin stored earlier is still the one read back.
  EXPECT_EQ(prefex.SetSkin(name), 0);
  std::string skin;
  ASSERT_EQ(prefex.GetSkin(&skin), 1);
  EXPECT_EQ(skin, "Tobri2");
}

// The player offers only skins whose names it can remember: the question
// answers as SetSkin would, without storing anything.
TEST_F(PrefexTest, CanStoreSkinAnswersAsSetSkinWould) {
  CPrefex prefex;
  // wouldBeCut is 100 'a' characters followed by a byte of value 256 − (100 + kSkinOffset) mod
  // 256, so that byte plus position 100 plus the offset is a multiple of 256 and scrambles to
  // zero.
  std::string wouldBeCut(100, 'a');
  wouldBeCut += static_cast<char>(256 - (100 + CPrefex::kSkinOffset) % 256);
  // The names are an ordinary one, one at the 199 limit, one over it, one that would be cut, one
  // with an embedded NUL (built with length 3 so the NUL stays), and a multibyte name.
  const std::string names[] = {"Tobri2",   std::string(199, 'a'),  std::string(200, 'a'),
                               wouldBeCut, std::string("a\0b", 3), "\xed\x86\xa0\xeb\xb8\x8c\xeb\xa6\xac"};
  for (const std::string& name : names) {
    // Each round restores the known skin first, so any write by CanStoreSkin would show up as a
    // changed skin before SetSkin runs.
    ASSERT_EQ(prefex.SetSkin("Tobri2"), 1);
    int can = prefex.CanStoreSkin(name);
    std::string skin;
    ASSERT_EQ(prefex.GetSkin(&skin), 1);
    EXPECT_EQ(skin, "Tobri2") << "asking stores nothing";
    EXPECT_EQ(can, prefex.SetSkin(name)) << name.size();
  }
  // Two answers are pinned outright: the cut name is refused, and 161 'a' characters are accepted.
  EXPECT_EQ(prefex.CanStoreSkin(wouldBeCut), 0);
  EXPECT_EQ(prefex.CanStoreSkin(std::string(161, 'a')), 1);
}

// Each number and option is set, read back through its own getter and compared; 0xFFFFFFF6 checks
// that a value with the top bit set survives.
TEST_F(PrefexTest, NumbersAndOptionsRoundTrip) {
  CPrefex p;
  struct {
    int (CPrefex::*set)(uint32_t);
    int (CPrefex::*get)(uint32_t*);
    uint32_t value;
  } numbers[] = {{&CPrefex::SetVolume, &CPrefex::GetVolume, 100},
                 {&CPrefex::SetPosX, &CPrefex::GetPosX, 0xFFFFFFF6u},
                 {&CPrefex::SetPosY, &CPrefex::GetPosY, 300}};
  for (auto n : numbers) {
    ASSERT_EQ((p.*n.set)(n.value), 1);
    uint32_t back = 0;
    ASSERT_EQ((p.*n.get)(&back), 1);
    EXPECT_EQ(back, n.value);
  }
  struct {
    int (CPrefex::*set)(int);
    int (CPrefex::*get)(int*);
  } flags[] = {{&CPrefex::SetOptionMini, &CPrefex::GetOptionMini},
               {&CPrefex::SetOptionAutoLogin, &CPrefex::GetOptionAutoLogin},
               {&CPrefex::SetOptionTopMost, &CPrefex::GetOptionTopMost},
               {&CPrefex::SetOptionSchedule, &CPrefex::GetOptionSchedule}};
  for (auto f : flags) {
    ASSERT_EQ((p.*f.set)(1), 1);
    int back = 0;
    ASSERT_EQ((p.*f.get)(&back), 1);
    EXPECT_EQ(back, 1);
  }
}

TEST_F(PrefexTest, ScheduleBlockRespectsBufferLengths) {
  CPrefex p;
  unsigned char record[18];
  // Fills the block with i * 7, giving distinct bytes, so a shifted or partial copy would show.
  for (int i = 0; i < 18; ++i) record[i] = static_cast<unsigned char>(i * 7);
  ASSERT_EQ(p.SetSchedule(record, 18), 1);

  unsigned char back[18] = {};
  ASSERT_EQ(p.GetSchedule(back, 18), 1);
  EXPECT_EQ(std::memcmp(back, record, 18), 0);

  // A buffer shorter than the stored block is refused and not written to: its 0xAA fill stays.
  unsigned char small[17];
  std::memset(small, 0xAA, sizeof small);
  EXPECT_EQ(p.GetSchedule(small, 17), 0) << "buffer smaller than the stored block";
  EXPECT_EQ(small[0], 0xAA);

  // 256 bytes is the largest block accepted in either direction; 257 is refused by both
  // SetSchedule and GetSchedule, and big has room for either.
  unsigned char big[300] = {};
  EXPECT_EQ(p.SetSchedule(big, 257), 0);
  EXPECT_EQ(p.GetSchedule(big, 257), 0);
  EXPECT_EQ(p.SetSchedule(big, 256), 1);
  EXPECT_EQ(p.GetSchedule(big, 256), 1);
}

// GetInstalledDir fails while Path is missing or empty, leaving dir unchanged, and succeeds once a
// non-empty path is stored.
TEST_F(PrefexTest, InstalledDirNeedsANonEmptyPath) {
  CPrefex p;
  std::string dir = "before";
  EXPECT_EQ(p.GetInstalledDir(&dir), 0);
  // The file is replaced behind the live instance, so the getter must read the store again on each
  // call. When the key appears in two sections, the Path value from the later one is the one read.
  WriteStore(StoreText() + "\n[HKEY_CURRENT_USER\\Software\\Morvane Tobri]\n\"Path\"=\"\"\n");
  EXPECT_EQ(p.GetInstalledDir(&dir), 0);
  EXPECT_EQ(dir, "before");
  WriteStore(StoreText() + "\n[HKEY_CURRENT_USER\\Software\\Morvane Tobri]\n\"Path\"=\"/opt/to bri\"\n");
  EXPECT_EQ(p.GetInstalledDir(&dir), 1);
  EXPECT_EQ(dir, "/opt/to bri");
}

struct TInstalledDirCase {
  friend void PrintTo(const TInstalledDirCase& c, std::ostream* os) { *os << c.dir.size() << " bytes"; }
  std::string dir;
  int stored;
};

class InstalledDirRecord : public PrefexTest, public ::testing::WithParamInterface<TInstalledDirCase> {};

// Only what can be read back is recorded: the folder is read through the
// 200-byte text buffer, terminator included.
TEST_P(InstalledDirRecord, RecordsWhatCanBeReadBack) {
  // A refused path leaves the earlier "/before" both readable and stored.
  CPrefex p;
  ASSERT_EQ(p.SetInstalledDir("/before"), 1);
  EXPECT_EQ(p.SetInstalledDir(GetParam().dir), GetParam().stored);
  std::string dir;
  EXPECT_EQ(p.GetInstalledDir(&dir), 1);
  EXPECT_EQ(dir, GetParam().stored ? GetParam().dir : "/before");
  // In every case, refused or not, Path must remain a string value.
  const TRegValue* v = Document().Find("Software\\Morvane Tobri", "Path");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->type, CRegDocument::kRegSz);
}

// Cases: two ordinary paths; the empty path; 199 bytes, which is 200 with the terminator and fits;
// and 200 bytes, which is 201 and does not.
INSTANTIATE_TEST_SUITE_P(Dirs, InstalledDirRecord,
                         ::testing::Values(TInstalledDirCase{"/usr/lib/tobri", 1}, TInstalledDirCase{"/opt/to bri", 1},
                                           TInstalledDirCase{"", 0}, TInstalledDirCase{"/" + std::string(198, 'a'), 1},
                                           TInstalledDirCase{"/" + std::string(199, 'a'), 0}));

// fnPrefex and nPrefex give fixed answers, 42 and 0, and copy-assigning one instance to another
// after a write does not change them.
TEST_F(PrefexTest, ExportsAnswerWhateverTheState) {
  EXPECT_EQ(fnPrefex(), 42);
  EXPECT_EQ(nPrefex, 0);
  CPrefex a, b;
  a.SetVolume(5);
  b = a;
  EXPECT_EQ(nPrefex, 0);
}

// Runs `body` in a child process, as another program using the store
// would: whether it returned true, and what it wrote on standard error.
struct TChildResult {
  // ok is true only for a normal exit with status 0; err holds everything the child wrote to
  // standard error.
  bool ok = false;
  std::string err;
};

// The child sends its standard error to errFile, truncated on each call so it holds only that run,
// then runs body. It leaves with _exit so the test framework's exit handlers and buffered output
// do not run a second time. Exit code 2 marks a failed redirect and 1 a body that returned false.
// The parent treats any other exit status, or death by a signal, as failure.
TChildResult InChild(const std::function<bool()>& body, const std::filesystem::path& errFile) {
  pid_t pid = fork();
  if (pid == 0) {
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  bool ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return {ok, ReadFile(errFile)};
}

// A file's bytes, or a folder's entries with theirs.
std::string Snapshot(const std::filesystem::path& path) {
  // symlink_status keeps a link to a folder from being walked. A folder becomes "folder:" followed
  // by name=bytes; for each entry.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return ReadFile(path);
  std::string all = "folder:";
  for (const auto& entry : std::filesystem::directory_iterator(path))
    all += entry.path().filename().string() + "=" + ReadFile(entry.path()) + ";";
  return all;
}

struct TDamageCase {
  friend void PrintTo(const TDamageCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::function<void(const std::filesystem::path& store)> make;
  int keptMini;  // Value04 as read after the write: what could be read of the file, or -1
};

class PrefexDamaged : public PrefexTest, public ::testing::WithParamInterface<TDamageCase> {};

// A store that cannot be read is kept beside it, with one line on standard
// error, before a write replaces it; the write then works, and the copy is
// not touched again by later writes.
TEST_P(PrefexDamaged, KeepsTheFileAsDamagedAndWritesANewOne) {
  // kept is planted with older text first, so the test also shows that an earlier damaged copy is
  // replaced by the new one.
  const TDamageCase& c = GetParam();
  const std::filesystem::path store = StorePath(), kept = StorePath() + ".damaged";
  std::filesystem::create_directories(store.parent_path());
  std::ofstream(kept) << "an older damaged file";
  c.make(store);
  const std::string before = Snapshot(store);

  // The first write runs in a child so that its single line of standard error can be captured and
  // counted.
  TChildResult first = InChild([] { return CPrefex().SetVolume(30) == 1; }, home_ / "stderr");
  ASSERT_TRUE(first.ok) << first.err;
  EXPECT_EQ(Snapshot(kept), before) << "the damaged file is kept byte for byte";
  struct stat keptStat {};
  ASSERT_EQ(lstat(kept.c_str(), &keptStat), 0);
  // The copy must have no group or other permission bits, including when it is a moved folder.
  EXPECT_EQ(keptStat.st_mode & 077, 0u) << "the copy is the user's alone";
  EXPECT_EQ(std::count(first.err.begin(), first.err.end(), '\n'), 1) << first.err;
  EXPECT_NE(first.err.find(kept.string()), std::string::npos) << first.err;

  CRegDocument doc = Document();
  CPrefex p;
  uint32_t volume = 0;
  ASSERT_EQ(p.GetVolume(&volume), 1);
  EXPECT_EQ(volume, 30u);
  int mini = -1;
  EXPECT_EQ(p.GetOptionMini(&mini), 1) << "the constructor's defaults are written too";
  // keptMini of -1 means nothing of the old file is readable, so Value04 must hold its default of
  // 0; the cut file's Value04 line is complete and gives 1.
  EXPECT_EQ(mini, c.keptMini < 0 ? 0 : c.keptMini);
  struct stat st {};
  ASSERT_EQ(stat(StorePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second writer finds a readable store, so it prints nothing and leaves the copy as the first
  // writer made it.
  TChildResult second = InChild([] { return CPrefex().SetVolume(31) == 1; }, home_ / "stderr");
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(Snapshot(kept), before);
}

// A minimal settings text that turns Value04 on, shared by several damage cases.
std::string DaltrexWithMiniOn() {
  return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\Daltrex]\n"
         "\"Value04\"=dword:00000001\n";
}

INSTANTIATE_TEST_SUITE_P(Store, PrefexDamaged,
                         ::testing::Values(TDamageCase{"binary_garbage",
                                                       [](const std::filesystem::path& f) {
  // The length of 18 is given explicitly because the literal contains NUL bytes that would
  // otherwise end the string.
  std::ofstream(f, std::ios::binary) << std::string(
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\x93\xff\xfe[\n\n\"",
      18);
                                                       },
                                                       -1},
                                           TDamageCase{"regedit_utf16_export",
                                                       [](const std::filesystem::path& f) {
  // A byte-order mark, then each character followed by a zero byte, the layout of a little-endian
  // UTF-16 export.
  std::string wide = "\xff\xfe";
  for (char ch : DaltrexWithMiniOn()) wide += std::string{ch, '\0'};
  std::ofstream(f, std::ios::binary) << wide;
                                                       },
                                                       -1},
                         TDamageCase{"over_1_MiB",
                                     [](const std::filesystem::path& f) {
  std::ofstream out(f, std::ios::binary);
  out << DaltrexWithMiniOn();
  // Each comment line is 47 bytes including its newline, so 25000 of them make 1,175,000 bytes,
  // more than 1 MiB (1,048,576).
  for (int i = 0; i < 25000; ++i) out << "; a comment line that makes the file too large\n";
                                     },
                                     -1},
                         TDamageCase{"cut_mid_value",
                                     [](const std::filesystem::path& f) {
  // The file ends inside a dword value, after a complete Value04 line.
  std::ofstream(f, std::ios::binary) << DaltrexWithMiniOn() << "\"Value03\"=dword:000";
                                     },
                                     1},
    TDamageCase{"a_folder_in_its_place",
                [](const std::filesystem::path& f) {
  // A folder with a file in it stands where the store belongs; Snapshot later compares the kept
  // copy to it, entries and all.
  std::filesystem::create_directory(f);
  std::ofstream(f / "notes") << "someone's notes";
                },
                -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Comments, keys of others and lines the reader does not understand stay
// as they were, in their place, through the writes of a whole run.
TEST_F(PrefexTest, HandEditsSurviveWrites) {
  // The hand lines include a comment, a dword without padding, a value the reader cannot
  // understand, and another program's key with a default value.
  const std::vector<std::string> hand = {"Windows Registry Editor Version 5.00",
                                         "; kept by hand",
                                         "",
                                         "[HKEY_CURRENT_USER\\Control Panel\\Daltrex]",
                                         "\"Value03\"=dword:00000014",
                                         "\"Value04\"=dword:1",
                                         "; the schedule option as I like it",
                                         "\"Value09\"=twenty",
                                         "",
                                         "[HKEY_CURRENT_USER\\Software\\Another Program]",
                                         "\"Colour\"=\"blue\"",
                                         "@=\"its default\""};
  std::string text;
  for (const std::string& line : hand) text += line + "\n";
  WriteStore(text);

  // Five writes in one child: every one of them must keep the hand lines and print nothing.
  TChildResult run = InChild(
      [] {
    CPrefex p;
    unsigned char schedule[18] = {1, 2, 3};
    return p.SetVolume(70) == 1 && p.SetSkin("Tobri2") == 1 && p.SetPosX(12) == 1 && p.SetSchedule(schedule, 18) == 1 &&
           p.SetVolume(71) == 1;
      },
      home_ / "stderr");
  ASSERT_TRUE(run.ok) << run.err;
  EXPECT_EQ(run.err, "");
  // No damaged copy was made, so the hand-edited text counted as readable.
  EXPECT_FALSE(std::filesystem::exists(StorePath() + ".damaged"));

  std::istringstream written(StoreText());
  std::string line;
  size_t next = 0;
  // Looks for the hand lines in order, allowing other lines between them; the Value03 line may
  // instead hold 0x47, that is 71, the volume set last.
  while (std::getline(written, line) && next < hand.size())
    if (line == hand[next] || (next == 4 && line == "\"Value03\"=dword:00000047")) ++next;
  EXPECT_EQ(next, hand.size()) << "lost or moved: " << (next < hand.size() ? hand[next] : "") << "\n" << StoreText();

  CPrefex p;
  std::string skin;
  ASSERT_EQ(p.GetSkin(&skin), 1);
  EXPECT_EQ(skin, "Tobri2");
  uint32_t x = 0;
  ASSERT_EQ(p.GetPosX(&x), 1);
  EXPECT_EQ(x, 12u);
}

// Neither construction nor later calls may crash: SetVolume and GetVolume both return 0, and v
// keeps its 8.
TEST_F(PrefexTest, UnwritableStoreFailsEveryCallWithoutCrashing) {
  // A plain file where the store's folder belongs: nothing can be created.
  std::ofstream(home_.path() / "Tobri") << "not a folder";
  CPrefex p;
  EXPECT_EQ(p.SetVolume(3), 0);
  uint32_t v = 8;
  EXPECT_EQ(p.GetVolume(&v), 0);
  EXPECT_EQ(v, 8u);
}

}  // namespace
