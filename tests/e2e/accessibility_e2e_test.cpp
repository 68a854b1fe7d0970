// The player as a screen reader meets it: the real Tobri logged in to the
// demo station on a private desktop with an accessibility bus (AT-SPI), its
// windows and controls read, pressed, toggled and set over that bus as Orca
// does, and walked with the keyboard alone. What is heard is recorded from
// the desktop's sound sink.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accessibilitybus.h"
#include "atspiclient.h"
#include "desktop.h"
#include "playerinstall.h"
#include "playertestbase.h"
#include "stationprocess.h"
#include "storedend.h"
#include "tempdir.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kWindowTitle[] = "Tobri";
// The station's clock stands at 07:00 in Seoul, in the morning show (its
// code in the station's programme list), whose news line has two items, one
// of them Korean, and which carries video.
constexpr char kClock[] = "2026-01-05 07:00:00 KST";
constexpr char kProgrammeOnAir[] = "0001201";
constexpr int kDefaultVolume = 20;
constexpr int kSetVolume = 30;
constexpr double kLouder = 1.4;
constexpr int kMessageLimit = 200;
constexpr char kTyped[] = "hello";
// More than every control of the main window: Tab must reach Stop before.
constexpr int kMostTabs = 24;
constexpr auto kTreeLimit = 10s;
constexpr auto kChangeLimit = 5s;
// How long a screen reader is listened to after an action.
constexpr auto kListen = 2s;
constexpr auto kListenToPlay = 6s;

// The main window is looked for as either kind of window, so that its role
// fails one assertion only, not every test.
const std::vector<TStep> kMainWindow{{"frame|dialog", kWindowTitle}};

std::vector<TStep> InMain(const char* role, const char* name) { return {kMainWindow[0], {role, name}}; }

// A control of the main window that a screen reader must find: its role,
// its name (the tool tip's text), whether it shows right after log-in and
// the action that works it.
struct TControl {
  const char* role;
  const char* name;
  bool shownAtStart;
  const char* action;
};

// Program Info and Seeing Radio show once the programme's information is
// in, the picture links once the programme's pictures are: right after
// log-in they may not show yet.
constexpr TControl kControls[] = {
    {"push button", "Mini", true, "Press"},
    {"push button", "Hide", true, "Press"},
    {"push button", "Close", true, "Press"},
    {"push button", "Play", true, "Press"},
    {"push button", "Stop", true, "Press"},
    {"push button", "Send message", true, "Press"},
    {"push button", "Program Info", false, "Press"},
    {"push button", "Seeing Radio", false, "Press"},
    {"check box", "Mute", true, "Toggle"},
    {"slider", "Volume", true, nullptr},
    {"text", "Message", true, nullptr},
    {"link", "Home page", false, nullptr},
    {"link", "Program page 1", false, nullptr},
    {"link", "Program page 2", false, nullptr},
    {"link", "Event page", false, nullptr},
};

// The index of the showing main window; npos when there is none.
size_t MainWindowAt(const TTree& tree) {
  size_t frame = FindShown(tree, "frame", kWindowTitle), dialog = FindShown(tree, "dialog", kWindowTitle);
  return frame != std::string::npos ? frame : dialog;
}

// The objects of the showing main window (empty when there is none).
TTree MainWindowOf(const TTree& tree) {
  size_t main = MainWindowAt(tree);
  return main == std::string::npos ? TTree{} : Below(tree, main);
}

// The lines of a text, whichever line break it uses.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The one label whose text has these lines.
std::optional<TAccessible> LabelWithLines(const TTree& tree, const std::vector<std::string>& lines) {
  std::optional<TAccessible> one;
  for (const TAccessible& a : tree) {
    if (a.role != "label" || LinesOf(a.name) != lines) continue;
    if (one) return std::nullopt;
    one = a;
  }
  return one;
}

// The one object with this role and name.
std::optional<TAccessible> One(const TTree& tree, const std::string& role, const std::string& name) {
  std::vector<size_t> found = Find(tree, role, name);
  if (found.size() != 1) return std::nullopt;
  return tree[found[0]];
}

// The one object with this role, whatever its name.
std::optional<TAccessible> OneOfRole(const TTree& tree, const std::string& role) {
  std::optional<TAccessible> one;
  for (const TAccessible& a : tree) {
    if (a.role != role) continue;
    if (one) return std::nullopt;
    one = a;
  }
  return one;
}

// The showing dialog that asks for a password; npos when there is none.
size_t LogInDialogAt(const TTree& tree) {
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].role == "dialog" && tree[i].Has("showing") && OneOfRole(Below(tree, i), "password text")) return i;
  return std::string::npos;
}

// What the message counter says for `bytes` bytes of message.
std::string Counter(size_t bytes) { return std::to_string(bytes) + "/" + std::to_string(kMessageLimit); }

// Whether one of `events` is of `type`, from the role and name given.
bool Announced(const std::vector<TEvent>& events, const std::string& type, const std::string& role,
               const std::string& name) {
  for (const TEvent& e : events)
    if (e.type == type && e.role == role && e.name == name) return true;
  return false;
}

std::string Said(const std::vector<TEvent>& events) {
  std::string said;
  for (const TEvent& e : events) said += e.type + " " + e.role + " " + Quoted(e.name) + " " + Quoted(e.data) + "\n";
  return said;
}

// The object that has the keyboard focus, as "role:name"; empty for none.
std::string Focused(const TTree& tree) {
  for (const TAccessible& a : tree)
    if (a.Has("focused") && a.role != "frame" && a.role != "dialog") return a.role + ":" + a.name;
  return {};
}

class AccessibilityEndToEnd : public ::testing::Test, protected CPlayerTestBase {
 protected:
  void SetUp() override {
    CStationProcess::TOptions o;
    o.streamPort = kStreamPort;
    o.args = {"--clock", kClock};
    SetUpPlayer(o);
    bus_ = std::make_unique<CAccessibilityBus>(*desktop_, fs::current_path());
    // The player inherits these from the test (the desktop's own variables
    // are laid over them); C is English.
    for (const auto& [name, value] : CAccessibilityBus::ProgramEnv())
      env_.push_back(std::make_unique<CScopedEnv>(name.c_str(), value));
    env_.push_back(std::make_unique<CScopedEnv>("LC_ALL", "C.UTF-8"));
  }

  void TearDown() override {
    // The player first, while the bus it talks to is still there.
    install_.reset();
    bus_.reset();
  }

  // Logged in, with a client for the player and the FM channel heard.
  void LogInAndListen() {
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
    client_ = std::make_unique<CAtspiClient>(desktop_->Env(), pid_);
    ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
  }

  // The tree once the main window shows, named as the window.
  TTree WaitForMainWindow() const {
    TTree tree = client_->WaitFor([](const TTree& t) { return MainWindowAt(t) != std::string::npos; }, kTreeLimit);
    EXPECT_NE(MainWindowAt(tree), std::string::npos) << "no showing window \"Tobri\" in\n" << Lines(tree);
    return tree;
  }

  // Waits until the one object with `role` and `name` in the main window
  // satisfies `holds`; the last tree.
  TTree WaitForControl(const char* role, const char* name, const std::function<bool(const TAccessible&)>& holds) const {
    return client_->WaitFor(
        [&](const TTree& t) {
      std::optional<TAccessible> a = One(MainWindowOf(t), role, name);
      return a && holds(*a);
        },
        kChangeLimit);
  }

  // The news of the programme on air, its items one a line, as the
  // station's data file holds them.
  std::string NewsText() const {
    std::ifstream in(station_->DataDir() / "info" / (std::string(kProgrammeOnAir) + ".txt"));
    std::string line, news;
    while (std::getline(in, line) && line != "[SCROLL]") {
    }
    // An item may start with a bracketed word; a section tag is the whole line.
    auto tag = [](const std::string& l) { return l.size() > 2 && l.front() == '[' && l.back() == ']'; };
    while (std::getline(in, line) && !tag(line)) news += (news.empty() ? "" : "\n") + line;
    return news;
  }

  // Whether the main window's description comes to start with `start`.
  ::testing::AssertionResult DescriptionStartsWith(const std::string& start) const {
    auto holds = [&](const TTree& t) {
      size_t main = MainWindowAt(t);
      return main != std::string::npos && t[main].description.rfind(start, 0) == 0;
    };
    TTree tree = client_->WaitFor(holds, kChangeLimit);
    if (holds(tree)) return ::testing::AssertionSuccess();
    size_t main = MainWindowAt(tree);
    return ::testing::AssertionFailure() << "the window says "
                                         << (main == std::string::npos ? "nothing" : Quoted(tree[main].description));
  }

  std::unique_ptr<CAccessibilityBus> bus_;
  std::unique_ptr<CAtspiClient> client_;
  std::vector<std::unique_ptr<CScopedEnv>> env_;
};

TEST_F(AccessibilityEndToEnd, LogInDialogAndMainWindowAreNamedWindowsOfThePlayer) {
  pid_ = install_->Start(desktop_->Env());
  client_ = std::make_unique<CAtspiClient>(desktop_->Env(), pid_);
  TTree tree = client_->WaitFor([](const TTree& t) { return LogInDialogAt(t) != std::string::npos; }, 15s);
  ASSERT_FALSE(tree.empty()) << "the player never joined the accessibility bus";
  EXPECT_EQ(tree[0].role, "application");
  EXPECT_EQ(tree[0].name, kWindowTitle);
  size_t dialog = LogInDialogAt(tree);
  ASSERT_NE(dialog, std::string::npos) << "no log-in dialog in\n" << Lines(tree);
  EXPECT_FALSE(tree[dialog].name.empty()) << "the log-in dialog has no name";
  std::optional<TAccessible> id = OneOfRole(Below(tree, dialog), "text");
  std::optional<TAccessible> password = OneOfRole(Below(tree, dialog), "password text");
  ASSERT_TRUE(id && password) << Lines(tree);
  EXPECT_FALSE(id->name.empty()) << id->Line();
  EXPECT_FALSE(password->name.empty()) << password->Line();

  // Typed as a person does; the screen reader reads the ID back, never the
  // password.
  QSize size = BitmapSize("log_bg.bmp");
  TWindow window;
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, size.width(), size.height(), 5s, &window));
  desktop_->Focus(window);
  Click(window, RectMiddle("[LOG_ID]"));
  desktop_->Type("demo");
  desktop_->Key("Tab");
  desktop_->Type("demo1234");
  auto typed = [](const TTree& t) {
    size_t at = LogInDialogAt(t);
    if (at == std::string::npos) return false;
    std::optional<TAccessible> id = OneOfRole(Below(t, at), "text");
    std::optional<TAccessible> password = OneOfRole(Below(t, at), "password text");
    return id && id->text == "demo" && password && password->Has("focused");
  };
  tree = client_->WaitFor(typed, kChangeLimit);
  EXPECT_TRUE(typed(tree)) << Lines(tree);
  EXPECT_EQ(Lines(tree).find("demo1234"), std::string::npos) << "the password is readable";

  desktop_->Key("Return");
  QSize mainSize = BitmapSize("main_bg.bmp");
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, mainSize.width(), mainSize.height(), 15s, &main_));
  tree = WaitForMainWindow();
  size_t main = MainWindowAt(tree);
  ASSERT_NE(main, std::string::npos);
  // An application's main window, not a dialog that a screen reader reads
  // out whole when it comes up.
  EXPECT_EQ(tree[main].role, "frame");
  EXPECT_EQ(LogInDialogAt(tree), std::string::npos) << "the log-in dialog still shows";
}

TEST_F(AccessibilityEndToEnd, EveryControlOfTheMainWindowHasItsRoleNameAndAction) {
  ASSERT_NO_FATAL_FAILURE(LogInAndListen());
  std::vector<std::string> news = LinesOf(NewsText());
  ASSERT_FALSE(news.empty()) << "the programme on air has no news";
  // The news line is read as it is shown: a label named by its items, once
  // the guide brought them.
  TTree tree =
      client_->WaitFor([&](const TTree& t) { return LabelWithLines(MainWindowOf(t), news).has_value(); }, kTreeLimit);
  TTree main = MainWindowOf(tree);
  ASSERT_FALSE(main.empty()) << "no showing window \"Tobri\" in\n" << Lines(tree);
  EXPECT_TRUE(LabelWithLines(main, news)) << "no label " << Quoted(NewsText());

  for (const TControl& c : kControls) {
    std::optional<TAccessible> a = One(main, c.role, c.name);
    if (!a) {
      ADD_FAILURE() << "not exactly one " << c.role << " \"" << c.name << "\"";
      continue;
    }
    if (c.shownAtStart) {
      EXPECT_TRUE(a->Has("showing")) << a->Line();
    }
    if (c.action) {
      EXPECT_TRUE(a->HasAction(c.action)) << a->Line();
    }
  }
  if (HasFailure()) ADD_FAILURE() << "the tree:\n" << Lines(tree);
}

TEST_F(AccessibilityEndToEnd, PressOnStopAndPlayStopsAndBringsBackTheSound) {
  ASSERT_NO_FATAL_FAILURE(LogInAndListen());
  WaitForMainWindow();

  // The screen reader hears what plays: the window's description says it
  // with the programme's title.
  TAnswer stop = client_->Do(InMain("push button", "Stop"), "Press", kChangeLimit, kListen);
  ASSERT_TRUE(stop.Ok()) << stop.output;
  EXPECT_TRUE(desktop_->WaitForSilence(3s).Silent()) << "Stop";
  std::vector<TEvent> said = EventsOf(stop);
  EXPECT_TRUE(Announced(said, "object:property-change:accessible-description", "frame", kWindowTitle)) << Said(said);
  EXPECT_TRUE(DescriptionStartsWith("Stopped: "));
  TAnswer play = client_->Do(InMain("push button", "Play"), "Press", {}, kListenToPlay);
  ASSERT_TRUE(play.Ok()) << play.output;
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone()) << "Play";
  said = EventsOf(play);
  EXPECT_TRUE(Announced(said, "object:property-change:accessible-description", "frame", kWindowTitle)) << Said(said);
  EXPECT_TRUE(DescriptionStartsWith("Playing: "));
}

TEST_F(AccessibilityEndToEnd, MuteToggles) {
  ASSERT_NO_FATAL_FAILURE(LogInAndListen());
  WaitForMainWindow();

  for (bool muted : {true, false}) {
    TAnswer toggle = client_->Do(InMain("check box", "Mute"), "Toggle", kChangeLimit, kListen);
    ASSERT_TRUE(toggle.Ok()) << toggle.output;
    std::vector<TEvent> said = EventsOf(toggle);
    EXPECT_TRUE(Announced(said, "object:state-changed:checked", "check box", "Mute")) << Said(said);
    TTree tree = WaitForControl("check box", "Mute", [&](const TAccessible& a) { return a.Has("checked") == muted; });
    std::optional<TAccessible> mute = One(MainWindowOf(tree), "check box", "Mute");
    ASSERT_TRUE(mute) << Lines(tree);
    EXPECT_EQ(mute->Has("checked"), muted) << mute->Line();
    if (muted) {
      EXPECT_TRUE(desktop_->WaitForSilence(3s).Silent()) << "muted";
    } else {
      EXPECT_TRUE(desktop_->WaitForTone(kFm, 3s).HasTone()) << "mute off";
    }
  }
}

TEST_F(AccessibilityEndToEnd, TheVolumeSliderIsThePlayersVolumeAndSetsIt) {
  ASSERT_NO_FATAL_FAILURE(LogInAndListen());
  TTree tree = WaitForMainWindow();
  std::optional<TAccessible> volume = One(MainWindowOf(tree), "slider", "Volume");
  ASSERT_TRUE(volume) << Lines(tree);
  ASSERT_TRUE(volume->hasValue) << volume->Line();
  EXPECT_EQ(volume->value, kDefaultVolume);
  EXPECT_EQ(volume->minimum, 0);
  EXPECT_EQ(volume->maximum, 100);
  TSound before = desktop_->Record(700ms, kFm);

  TAnswer set = client_->SetValue(InMain("slider", "Volume"), kSetVolume, {}, kListen);
  ASSERT_TRUE(set.Ok()) << set.output;
  std::vector<TEvent> said = EventsOf(set);
  EXPECT_TRUE(Announced(said, "object:property-change:accessible-value", "slider", "Volume")) << Said(said);
  tree = WaitForControl("slider", "Volume", [](const TAccessible& a) { return a.value == kSetVolume; });
  volume = One(MainWindowOf(tree), "slider", "Volume");
  ASSERT_TRUE(volume) << Lines(tree);
  EXPECT_EQ(volume->value, kSetVolume) << volume->Line();
  // Heard louder: the sound's level grows faster than the volume's number
  // (30 against 20 is 1.5), well beyond what two pieces of the same tone
  // differ by.
  TSound after = desktop_->Record(700ms, kFm);
  EXPECT_GT(after.tone, kLouder * before.tone) << before.tone << " then " << after.tone;

  TAnswer close = client_->Do(InMain("push button", "Close"), "Press");
  ASSERT_TRUE(close.Ok()) << close.output;
  EXPECT_EQ(ExpectCleanEnd().volume, static_cast<uint32_t>(kSetVolume)) << "the stored volume";
}

TEST_F(AccessibilityEndToEnd, TheMessageBoxIsEditableTextWithItsCounterAsDescription) {
  ASSERT_NO_FATAL_FAILURE(LogInAndListen());
  TTree tree = WaitForMainWindow();
  std::optional<TAccessible> message = One(MainWindowOf(tree), "text", "Message");
  ASSERT_TRUE(message) << Lines(tree);
  EXPECT_TRUE(message->Has("editable")) << message->Line();
  EXPECT_EQ(message->description, Counter(0));

  desktop_->Focus(main_);
  Click(main_, RectMiddle("[MAIN_EDIT]"));
  desktop_->Type(kTyped);
  const std::string counted = Counter(std::string(kTyped).size());
  tree = WaitForControl("text", "Message", [&](const TAccessible& a) { return a.description == counted; });
  TAnswer text = client_->Text(InMain("text", "Message"));
  ASSERT_TRUE(text.Ok()) << text.output;
  EXPECT_EQ(text.json["text"].toString().toStdString(), kTyped);
  message = One(MainWindowOf(tree), "text", "Message");
  ASSERT_TRUE(message) << Lines(tree);
  EXPECT_EQ(message->description, counted);
}

TEST_F(AccessibilityEndToEnd, TabWalksTheFocusThroughNamedControlsAndSpaceOnStopStops) {
  ASSERT_NO_FATAL_FAILURE(LogInAndListen());
  WaitForMainWindow();
  desktop_->Focus(main_);

  std::vector<std::string> visited;
  std::string focused = Focused(MainWindowOf(client_->Dump()));
  for (int i = 0; i < kMostTabs && focused != "push button:Stop"; ++i) {
    desktop_->Key("Tab");
    TTree tree = client_->WaitFor(
        [&](const TTree& t) {
      std::string now = Focused(MainWindowOf(t));
      return !now.empty() && now != focused;
        },
        kChangeLimit);
    std::string now = Focused(MainWindowOf(tree));
    if (now.empty() || now == focused) {
      ADD_FAILURE() << "Tab " << i + 1 << " left the focus on \"" << focused << "\"\n" << Lines(tree);
      break;
    }
    focused = now;
    visited.push_back(focused);
  }
  ASSERT_EQ(focused, "push button:Stop") << "Tab never reached Stop";
  std::set<std::string> distinct(visited.begin(), visited.end());
  EXPECT_GE(distinct.size(), 3u) << "Tab moves through the controls";
  for (const std::string& control : distinct)
    EXPECT_NE(control.back(), ':') << "a focused control without a name: " << control;

  desktop_->Key("space");
  EXPECT_TRUE(desktop_->WaitForSilence(3s).Silent()) << "Space on Stop";
}

TEST_F(AccessibilityEndToEnd, CloseWithTheBusUpEndsCleanlyAndTheBusLeavesNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  client_ = std::make_unique<CAtspiClient>(desktop_->Env(), pid_);
  // Read once, so that the player's bridge and the registry are both busy.
  TTree tree = client_->WaitFor([](const TTree& t) { return !t.empty(); }, kTreeLimit);
  ASSERT_FALSE(tree.empty()) << "the player never joined the accessibility bus";

  Click(main_, Middle("[MAIN_CLOSE]", "main_btn_close_up.bmp"));
  ExpectCleanEnd();

  // The launcher, its bus daemon and the registry it started.
  std::vector<pid_t> processes = bus_->Processes();
  EXPECT_GE(processes.size(), 3u);
  bus_.reset();
  for (pid_t pid : processes) EXPECT_FALSE(ProcessRunning(pid)) << "process " << pid << " of the bus is left";
}

}  // namespace
}  // namespace tobri::test
