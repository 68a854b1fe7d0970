/*
 * Tests the platform layer: messages posted or sent to a recording receiver, per-id timers driven
 * by Qt's event loop, a string table looked up by id and language, CP949 text conversion, the
 * service.ini reader and its defaults, and the per-user folders used for downloads. Tests that
 * need the event loop share a fixture that calls EnsureQtApp once per suite and spins events until
 * a condition holds. Environment variables are changed through CScopedEnv and files are written
 * under a CTempDir, so each case works in its own folder.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "qtapp.h"

#include "codepage.h"
#include "downloadfolder.h"
#include "messageevent.h"
#include "messagerecorder.h"
#include "messages.h"
#include "privatefolder.h"
#include "serviceconfig.h"
#include "stringtable.h"
#include "tempdir.h"
#include "windowtimers.h"

namespace {

class QtApp : public ::testing::Test {
 protected:
  // Runs once before the fixture's first test, so every TEST_F below has the Qt application it
  // needs for event delivery.
  static void SetUpTestSuite() { EnsureQtApp(); }
  // Runs the event loop until `done` or the limit.
  template <typename Pred>
  static bool SpinUntil(Pred done, int limitMs = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // The predicate is checked once more, so a condition met during the last slice still counts as
    // success.
    return done();
  }
};

// Keeps what it gets and answers a sent message with the sum of its parameters.
class CReceiver : public CMessageRecorder<> {
 protected:
  // The result is what SendMessage returns; for example, parameters 1040 and 73 give 1113.
  void OnMessage(CMessageEvent& m) override { m.result = m.wParam + m.lParam; }
};

TEST_F(QtApp, PostedMessageArrivesLaterWithItsOwnCopies) {
  CReceiver r;
  {
    QString text = "scroll text";
    auto* e = new CMessageEvent(UM_SET_SCROLL, 0, 0);
    e->wText = text;
    e->lText = "http://127.0.0.1:8081/x";
    ASSERT_TRUE(PostMessage(&r, e));
    // Changing the local after posting checks that the queued event holds its own copy of the
    // text, not a reference to this variable.
    text = "changed after posting";
  }
  // Posted events are handled only when the event loop runs, so nothing can be recorded before
  // SpinUntil.
  EXPECT_TRUE(r.messages.empty()) << "posting never delivers at once";
  ASSERT_TRUE(SpinUntil([&] { return !r.messages.empty(); }));
  EXPECT_EQ(r.messages[0].message, UM_SET_SCROLL);
  EXPECT_EQ(r.messages[0].wText, "scroll text");
  EXPECT_EQ(r.messages[0].lText, "http://127.0.0.1:8081/x");
}

TEST_F(QtApp, SentMessageIsHandledAtOnceAndAnswers) {
  CReceiver r;
  EXPECT_EQ(SendMessage(&r, WM_SKINSLIDER_MOVED, 1040, 73), 1040 + 73);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].message, WM_SKINSLIDER_MOVED);
  // A null target is answered without any handler: 0 for a send, and false for a post.
  EXPECT_EQ(SendMessage(nullptr, UM_SHOW_AGAIN), 0);
  EXPECT_FALSE(PostMessage(nullptr, UM_SHOW_AGAIN));
}

TEST_F(QtApp, OtherEventsAreNotMessages) {
  QEvent plain(QEvent::Timer);
  EXPECT_EQ(CMessageEvent::From(&plain), nullptr);
  // This event has a message's type number but is a plain QEvent, so From must go by more than the
  // number.
  QEvent user(static_cast<QEvent::Type>(UM_SHOW_AGAIN));
  EXPECT_EQ(CMessageEvent::From(&user), nullptr);
  EXPECT_EQ(CMessageEvent::From(nullptr), nullptr);
}

TEST_F(QtApp, TimersFireByIdUntilKilled) {
  std::vector<int> fired;
  QObject owner;
  CWindowTimers timers(&owner, [&](int id) { fired.push_back(id); });
  timers.Set(2025, 10);
  // A 10 s timer cannot fire within SpinUntil's 3 s limit, so every recorded id must be 2025.
  timers.Set(4, 10000);
  ASSERT_TRUE(SpinUntil([&] { return fired.size() >= 3; }));
  EXPECT_EQ(std::count(fired.begin(), fired.end(), 2025), static_cast<long>(fired.size()));
  timers.Kill(2025);
  EXPECT_FALSE(timers.IsActive(2025));
  EXPECT_TRUE(timers.IsActive(4));
  size_t before = fired.size();
  // A predicate that is never true turns SpinUntil into a plain 60 ms wait, long enough for a
  // killed 10 ms timer to have fired again.
  SpinUntil([] { return false; }, 60);
  EXPECT_EQ(fired.size(), before);
  timers.Kill(99);  // unknown ids are ignored
}

TEST_F(QtApp, HandlerThatKillsItsTimerFiresOnce) {
  int count = 0;
  QObject owner;
  // The handler needs the object it is passed to, so it reaches it through a pointer that is
  // filled in after construction and captured by reference.
  CWindowTimers* timers = nullptr;
  CWindowTimers t(&owner, [&](int id) {
    timers->Kill(id);
    ++count;
  });
  timers = &t;
  t.Set(1, 1);
  // A 1 ms timer would fire many times in 50 ms, so a count of 1 shows that Kill inside the
  // handler stops the repeats.
  SpinUntil([] { return false; }, 50);
  EXPECT_EQ(count, 1);
}

TEST(StringTable, BothLanguagesUnderTheSameIds) {
  struct {
    int id;
    QLocale::Language language;
    const char* text;
  } cases[] = {
      {101, QLocale::English, "&About TOBRI..."},
      {101, QLocale::Korean, "&About TOBRI..."},
      {104, QLocale::Korean, "재생"},
      {106, QLocale::English,
       "Some files for executing this program are missed or damaged.\nPlease re-install this program."},
      {126, QLocale::Korean, "2.01"},
      {128, QLocale::English, "Sorry, failed to upgrade this program.\r\nPlease visit the Morvane home page."},
      {142, QLocale::Korean, "종료하시면 예약 재생을 할 수 없습니다.\r\n그래도 종료하시겠습니까?"},
      {135, QLocale::German, "Sorry for log-in fail. Please retry it."},
      {121, QLocale::English, ""},
      {100, QLocale::Korean, ""},
      {143, QLocale::English, ""},
  };
  // The cases cover ids with the same text in both languages, German answered with the English
  // text, and ids that give an empty string (121, 100, 143).
  for (auto c : cases) EXPECT_EQ(LoadResString(c.id, c.language), QString::fromUtf8(c.text)) << c.id;
  // For ids 101 to 142, a string exists in English exactly when it exists in Korean.
  for (int id = 101; id <= 142; ++id) {
    bool english = !LoadResString(id, QLocale::English).isEmpty();
    EXPECT_EQ(english, !LoadResString(id, QLocale::Korean).isEmpty()) << id;
  }
  EXPECT_TRUE(LoadResString(116, QLocale::English).startsWith("Version %s\r\n"));
}

TEST(StringTable, KoreanLocaleSelectsKorean) {
  // The default locale is saved and restored at the end, because LoadResString without a language
  // follows it and later tests must not see Korean.
  QLocale old;
  QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
  EXPECT_EQ(LoadResString(105), QString::fromUtf8("정지"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(LoadResString(105), "Stop");
  QLocale::setDefault(old);
}

TEST(CodePage, KoreanRoundTripsThroughCp949) {
  CCodePage cp;
  QByteArray bytes(
      "\xC7\xD1\xB1\xDB"
      "abc");
  EXPECT_EQ(cp.ToUnicode(bytes), QString::fromUtf8("한글abc"));
  EXPECT_EQ(cp.FromUnicode(QString::fromUtf8("한글abc")), bytes);
  // 7 bytes: two Korean syllables at two bytes each, plus three ASCII letters.
  EXPECT_EQ(cp.ByteLength(QString::fromUtf8("한글abc")), 7);
  EXPECT_EQ(cp.ByteLength(QString(100, QChar(0xD55C))), 200) << "a Korean syllable takes two bytes";
}

TEST(CodePage, BadInputNeverFails) {
  CCodePage cp;
  // A lead byte cut off at the end of the input becomes a single U+FFFD and is not dropped
  // silently.
  EXPECT_EQ(cp.ToUnicode(QByteArray("a\xC7")), QString::fromUtf8("a\xEF\xBF\xBD"));
  // Bytes that are not valid must not swallow the ASCII letter that follows them.
  EXPECT_EQ(cp.ToUnicode(QByteArray("\xFF\xFFz")).right(1), "z");
  // A character that CP949 cannot hold is written as '?' and its neighbours are kept.
  EXPECT_EQ(cp.FromUnicode(QString::fromUtf8("x\xF0\x9F\x8E\xB5y")), QByteArray("x?y"));
  EXPECT_TRUE(cp.ToUnicode(QByteArray()).isEmpty());
  CCodePage unknown("NO-SUCH-CODEPAGE");
  // An unknown code page name yields an empty string instead of an error.
  EXPECT_TRUE(unknown.ToUnicode("abc").isEmpty());
}

// glibc reports "A2 E8" as a bad sequence only after consuming both bytes:
// the text ends there, and the reader must not step past it.
TEST(CodePage, BadSequenceAtTheVeryEndEndsTheText) {
  EXPECT_EQ(CCodePage().ToUnicode(QByteArray("a\xA2\xE8")), QString::fromUtf8("a\xEF\xBF\xBD"));
}

TEST(ServiceConfig, DefaultsPointAtTheDemoStation) {
  TServiceConfig c;
  EXPECT_EQ(c.serviceHost, "127.0.0.1:8081");
  EXPECT_EQ(c.signonHost, "127.0.0.1:8082");
  EXPECT_EQ(c.domain, "127.0.0.1");
  EXPECT_EQ(c.streamingServer, "127.0.0.1");
  EXPECT_EQ(c.codePage, "CP949");
  // A missing file makes Load return false and leaves every default in place.
  EXPECT_FALSE(c.Load("/nonexistent/service.ini"));
  EXPECT_EQ(c.serviceHost, "127.0.0.1:8081");
}

TEST(ServiceConfig, ReadsKeysAndIgnoresTheRest) {
  CTempDir dir;
  // The temporary stream is flushed and closed at the end of this statement, before Load reads the
  // file. Its content covers CRLF endings, ';' and '#' comments, padded values, an empty value, an
  // unknown key and a line without '='.
  std::ofstream(dir / "service.ini") << "; comment\r\n[service]\r\n service_host = radio.example:80 \r\n"
                                        "# signon_host=ignored\r\ndomain=\r\nunknown=1\r\nno equals sign\r\n"
                                        "code_page=EUC-KR\r\n";
  TServiceConfig c;
  ASSERT_TRUE(c.Load((dir / "service.ini").string()));
  EXPECT_EQ(c.serviceHost, "radio.example:80");
  EXPECT_EQ(c.signonHost, "127.0.0.1:8082");
  EXPECT_EQ(c.domain, "127.0.0.1") << "an empty value keeps the default";
  EXPECT_EQ(c.codePage, "EUC-KR");
}

TEST(ServiceConfig, UnknownCodePageFallsBackAndIsKept) {
  CTempDir dir;
  std::ofstream((dir / "service.ini").string()) << "code_page=KLINGON-1\n";
  TServiceConfig c;
  ASSERT_TRUE(c.Load((dir / "service.ini").string()));
  // A code page that cannot be used is replaced by CP949, and the rejected name is kept in
  // unknownCodePage so it can be reported.
  EXPECT_EQ(c.codePage, "CP949");
  EXPECT_EQ(c.unknownCodePage, "KLINGON-1");
}

TEST(CodePage, TellsWhatItCanHold) {
  CCodePage cp949("CP949");
  struct {
    const char* text;
    bool held;
  } cases[] = {{"abc 123", true}, {"한글 비밀번호", true}, {"", true}, {"😀", false}, {"a\u0e01b", false}};
  for (const auto& c : cases) EXPECT_EQ(cp949.CanEncode(QString::fromUtf8(c.text)), c.held) << c.text;
  EXPECT_TRUE(CCodePage::Known("CP949"));
  EXPECT_FALSE(CCodePage::Known("KLINGON-1"));
}

// The user's own folders follow the XDG variables; a variable that is not
// an absolute path counts as unset.
TEST(PrivateFolder, RootsFollowTheXdgVariablesElseTheHomeFolder) {
  struct {
    std::string (*root)();
    const char* variable;
    const char* underHome;
  } const roots[] = {{CPrivateFolder::CacheRoot, "XDG_CACHE_HOME", "/.cache"},
                     {CPrivateFolder::StateRoot, "XDG_STATE_HOME", "/.local/state"}};
  for (const auto& r : roots) {
    // HOME is pinned so the fallback paths below can be compared exactly.
    CScopedEnv home("HOME", "/home/kim");
    {
      CScopedEnv set(r.variable, "/var/kim");
      EXPECT_EQ(r.root(), "/var/kim/Tobri") << r.variable;
    }
    // An empty value and a relative path are both treated as unset, so the root falls back to one
    // under HOME.
    for (const char* unusable : {"", "relative/path"}) {
      CScopedEnv set(r.variable, unusable);
      EXPECT_EQ(r.root(), std::string("/home/kim") + r.underHome + "/Tobri") << r.variable << "=" << unusable;
    }
  }
}

TEST(DownloadFolder, PrivateFolderInTheUsersCache) {
  CTempDir dir;
  CScopedEnv cache("XDG_CACHE_HOME", dir.str());
  // TMPDIR points at a path that must never be created, which checks that nothing is placed in the
  // shared temporary folder.
  CScopedEnv tmp("TMPDIR", (dir / "shared").string());
  QString first = GetDownloadFolder();
  EXPECT_EQ(first.toStdString(), (dir / "Tobri" / "mavel_dx").string());
  struct stat st {};
  ASSERT_EQ(stat(first.toLocal8Bit().constData(), &st), 0);
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::ofstream((dir / "Tobri" / "mavel_dx" / "kept").string()) << "x";
  // A second call reuses the existing folder and keeps its contents.
  EXPECT_EQ(GetDownloadFolder(), first);
  EXPECT_TRUE(std::filesystem::exists(dir / "Tobri" / "mavel_dx" / "kept"));
  EXPECT_FALSE(std::filesystem::exists(dir / "shared")) << "nothing in the temporary folder";
}

// A folder of that name that is not this user's alone is never used: the
// download fails rather than land where someone else can swap the file.
TEST(DownloadFolder, RefusesAFolderSomeoneElseCanChange) {
  struct TCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> plant;
  } cases[] =
      {
          {"writable by all", [](const auto& p) { std::filesystem::create_directories(p), chmod(p.c_str(), 0777); }},
          {"writable by the group",
           [](const auto& p) { std::filesystem::create_directories(p), chmod(p.c_str(), 0770); }},
          {"another user's",
           [](const auto& p) {
    std::filesystem::create_directories(p);
    chmod(p.c_str(), 0700);
    // Giving the folder to uid and gid 65534 needs root, which is why the assertion message says
    // so.
    ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0) << "the tests run as root";
           }},
          {"a link to a folder",
           [](const auto& p) {
    std::filesystem::create_directories(p.parent_path() / "elsewhere");
    // A symlink is refused even though the folder it points to belongs to this user.
    std::filesystem::create_directory_symlink(p.parent_path() / "elsewhere", p);
           }},
    {"a file",
     [](const auto& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p.string()) << "x";
     }},
      };
  // Each case gets a fresh directory, so one planted folder cannot affect the next case.
  for (const TCase& c : cases) {
    CTempDir dir;
    CScopedEnv cache("XDG_CACHE_HOME", dir.str());
    c.plant(dir / "Tobri" / "mavel_dx");
    // An empty QString is how GetDownloadFolder reports that it refuses the folder.
    EXPECT_EQ(GetDownloadFolder(), QString()) << c.name;
  }
}

}  // namespace
