// The player as an MPRIS 2 media player, seen by a client of its own on a
// private session bus (dbus-daemon in the test's folder): the properties,
// the methods, and the PropertiesChanged signals when the programme changes
// and when Stop is pressed. The main window runs on the offscreen platform
// with the real player control and the demo station.
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "commands.h"
#include "downloadfolder.h"
#include "globals.h"
#include "maindlg.h"
#include "mainwindowtesting.h"
#include "messageevent.h"
#include "messages.h"
#include "minidlg.h"
#include "mprisservice.h"
#include "playerctrl.h"
#include "programmedata.h"
#include "qtapp.h"
#include "qtwait.h"
#include "runprogram.h"
#include "serviceclient.h"
#include "skinslider.h"
#include "stationandskins.h"

namespace {

namespace fs = std::filesystem;
using tobri::test::CStationAndSkins;
using tobri::test::CStationProcess;

// The two interfaces the properties and methods live on; the root one holds Identity and Quit, the
// player one holds playback, volume and metadata.
const char* const kRoot = "org.mpris.MediaPlayer2";
const char* const kPlayer = "org.mpris.MediaPlayer2.Player";

// A session bus of this test program's own, at the address the test main
// named; stopped by pid at the end.
class CPrivateBus : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The daemon listens at the same address the test program's own connections will use.
    pid_ = StartProgram("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address}, ".");
    // Takes the socket path by dropping the "unix:path=" prefix, so the address is expected in
    // exactly that form.
    fs::path socket = address.substr(std::string("unix:path=").size());
    // Polls up to 100 times at 50 ms, about five seconds, for the socket file to appear.
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) usleep(50000);
    ASSERT_TRUE(fs::exists(socket)) << "dbus-daemon did not start";
  }
  void TearDown() override {
    kill(pid_, SIGTERM);
    // Sends SIGTERM first, then waits up to five seconds for the daemon to end.
    WaitProgram(pid_, std::chrono::seconds(5));
  }

 private:
  // Stays -1 until SetUp starts the daemon.
  pid_t pid_ = -1;
};
::testing::Environment* const kBus = ::testing::AddGlobalTestEnvironment(new CPrivateBus);
// The live channels on 8080, where the player asks for them: it plays on
// steadily instead of retrying.
CStationProcess::TOptions LiveStation() {
  CStationProcess::TOptions options;
  // The port the player requests its live stream from.
  options.streamPort = 8080;
  return options;
}
::testing::Environment* const kStationAndSkins =
    ::testing::AddGlobalTestEnvironment(new CStationAndSkins(LiveStation()));

// A remote control on a connection of its own: every call goes through the
// bus daemon and is answered by the player's event loop, which runs while
// the client waits.
class CMprisClient : public QObject {
 public:
  // A named connection separate from the application's default session connection, so each call
  // goes out through the daemon and back into the player.
  CMprisClient() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "remote")) {}
  // Disconnects by the same name, so the next test's client can open a fresh "remote" connection.
  ~CMprisClient() override { QDBusConnection::disconnectFromBus("remote"); }

  QDBusMessage Call(const char* interface, const char* method, const QVariantList& args = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(CMprisService::kServiceName, CMprisService::kObjectPath, interface, method);
    call.setArguments(args);
    // The call times out after 5000 ms, and the wait below allows 6000 ms. So the watcher always
    // finishes with either a reply or an error, and reply() then returns that message.
    QDBusPendingCallWatcher watcher(bus_.asyncCall(call, 5000));
    ProcessEventsUntil([&] { return watcher.isFinished(); }, 6000);
    return watcher.reply();
  }
  QVariant Get(const char* interface, const char* name) {
    QDBusMessage reply = Call("org.freedesktop.DBus.Properties", "Get", {interface, name});
    // A failed or empty reply gives an invalid QVariant, which then reads as an empty string,
    // false or 0.0.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // Properties.Get returns its value wrapped in a D-Bus variant, which is unwrapped here.
    return reply.arguments()[0].value<QDBusVariant>().variant();
  }
  bool Set(const char* interface, const char* name, const QVariant& value) {
    // Properties.Set needs the value wrapped as a D-Bus variant; a bare double would not match the
    // method's signature.
    QDBusMessage reply =
        Call("org.freedesktop.DBus.Properties", "Set", {interface, name, QVariant::fromValue(QDBusVariant(value))});
    return reply.type() == QDBusMessage::ReplyMessage;
  }
  QVariantMap Metadata() {
    QVariant value = Get(kPlayer, "Metadata");
    QVariantMap map;
    // Metadata is an a{sv} dictionary, which arrives as a QDBusArgument and is streamed into a
    // map.
    value.value<QDBusArgument>() >> map;
    return map;
  }
  QDBusConnection& Bus() { return bus_; }

 private:
  QDBusConnection bus_;
};

// Collects the PropertiesChanged signals of the player interface.
class CChanges : public QObject {
  Q_OBJECT
 public:
  explicit CChanges(QDBusConnection& bus) {
    // An empty service name matches the signal from any sender on the service's object path;
    // OnChanged keeps only the player interface's changes.
    bus.connect(QString(), CMprisService::kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                SLOT(OnChanged(QString, QVariantMap, QStringList)));
  }
  // Keeps every change in the order it arrived and is never cleared. A value announced at any
  // earlier point therefore still satisfies Has.
  std::vector<QVariantMap> seen;
  bool WaitFor(const QString& name, const QVariant& value, int limitMs = 5000) {
    return ProcessEventsUntil([&] { return Has(name, value); }, limitMs);
  }
  bool Has(const QString& name, const QVariant& value) const {
    for (const QVariantMap& changed : seen)
      if (changed.contains(name) && changed[name] == value) return true;
    return false;
  }
  // The announced metadata with this title.
  bool WaitForTitle(const QString& title, QVariantMap* metadata, int limitMs = 5000) {
    return ProcessEventsUntil(
        [&] {
      for (const QVariantMap& changed : seen) {
        if (!changed.contains("Metadata")) continue;
        // Overwrites *metadata on each Metadata change. On success it holds the matching entry; on
        // timeout it holds the last entry decoded.
        changed["Metadata"].value<QDBusArgument>() >> *metadata;
        if ((*metadata)["xesam:title"].toString() == title) return true;
      }
      return false;
        },
        limitMs);
  }

 public slots:
  void OnChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    // The list of invalidated property names is ignored; only the changed values are kept.
    if (interface == kPlayer) seen.push_back(changed);
  }
};

// The current programme's picture, named from its code with "_1.bmp" added.
QString DownloadPathOfPicture() { return DownloadPath(g_strProgCode + "_1.bmp"); }

class MprisTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tobri::test::LoadShippedSkin(); }
  void SetUp() override {
    tobri::test::SignInAsDemo();
    // The service client is set up before the main dialog, which is created next.
    g_pService = new CServiceClient();
    dialog_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog_->Mpris() != nullptr; }, 5000));
    ASSERT_TRUE(dialog_->Mpris()->Registered());
    // Each test starts with a known programme and a running stream; the client is only made once
    // both are there.
    ASSERT_TRUE(ProcessEventsUntil([] { return !g_strProgTitle.isEmpty(); }, 10000)) << "no programme";
    ASSERT_TRUE(ProcessEventsUntil([] { return g_pPlayer->IsPlaying(); }, 10000)) << "no stream";
    client_ = std::make_unique<CMprisClient>();
  }
  void TearDown() override {
    // The client is dropped first, so its connection closes while the player's service still
    // exists.
    client_.reset();
    dialog_.reset();
  }
  // Tests the PS_PLAYING bit of the state; a null player counts as not playing.
  static bool Playing() { return g_pPlayer && (g_pPlayer->GetState() & CPlayerCtrl::PS_PLAYING); }

  std::unique_ptr<CMainDlg> dialog_;
  std::unique_ptr<CMprisClient> client_;
};

TEST_F(MprisTest, PropertiesTellWhatThePlayerIsAndDoes) {
  EXPECT_EQ(client_->Get(kRoot, "Identity").toString(), "Tobri");
  EXPECT_EQ(client_->Get(kRoot, "DesktopEntry").toString(), "tobri");
  EXPECT_TRUE(client_->Get(kRoot, "CanQuit").toBool());
  EXPECT_TRUE(client_->Get(kRoot, "CanRaise").toBool());
  ASSERT_TRUE(Playing());
  EXPECT_EQ(client_->Get(kPlayer, "PlaybackStatus").toString(), "Playing");
  // The player's volume runs from 0 to 100 and the MPRIS volume from 0.0 to 1.0, so 40 reads as
  // 0.4.
  EXPECT_DOUBLE_EQ(client_->Get(kPlayer, "Volume").toDouble(), g_pPlayer->GetVolume() / 100.0);
  for (const char* never : {"CanGoNext", "CanGoPrevious", "CanSeek"})
    EXPECT_FALSE(client_->Get(kPlayer, never).toBool()) << never;
  for (const char* can : {"CanPlay", "CanPause", "CanControl"}) EXPECT_TRUE(client_->Get(kPlayer, can).toBool()) << can;

  // The art URL only appears once the picture is on disk, so the test waits for the file first.
  ASSERT_TRUE(ProcessEventsUntil([] { return QFile::exists(DownloadPathOfPicture()); }, 10000)) << "no picture";
  QVariantMap metadata;
  ASSERT_TRUE(ProcessEventsUntil([&] { return (metadata = client_->Metadata()).contains("mpris:artUrl"); }, 5000));
  EXPECT_EQ(metadata["xesam:title"].toString(), g_strProgTitle);
  EXPECT_FALSE(metadata["xesam:artist"].toStringList().isEmpty());
  EXPECT_EQ(metadata["mpris:artUrl"].toString(), QUrl::fromLocalFile(DownloadPathOfPicture()).toString());
  // The track id is an object path built from the programme code.
  EXPECT_EQ(metadata["mpris:trackid"].value<QDBusObjectPath>().path(),
            "/org/mpris/MediaPlayer2/tobri/programme/" + QString::fromStdString(g_strProgCode));
}

TEST_F(MprisTest, MethodsWorkThePlayer) {
  struct {
    const char* method;
    bool playing;
  } const steps[] = {{"Stop", false}, {"PlayPause", true},  {"Pause", false},
                     {"Play", true},  {"PlayPause", false}, {"Play", true}};
  for (const auto& step : steps) {
    QDBusMessage reply = client_->Call(kPlayer, step.method);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << step.method;
    EXPECT_TRUE(ProcessEventsUntil([&] { return Playing() == step.playing; }, 3000)) << step.method;
    EXPECT_EQ(client_->Get(kPlayer, "PlaybackStatus").toString(), step.playing ? "Playing" : "Stopped") << step.method;
  }
  // These methods are answered normally but leave playback running.
  for (const char* nothing : {"Next", "Previous"}) {
    EXPECT_EQ(client_->Call(kPlayer, nothing).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(Playing()) << nothing;
  }
}

TEST_F(MprisTest, VolumeGoesBothWaysAndIsHeldToTheScale) {
  struct {
    double set;
    int player;
  } const cases[] = {{0.35, 35}, {1.0, 100}, {0.0, 0}, {1.7, 100}, {-0.2, 0}, {0.504, 50}};
  for (const auto& c : cases) {
    ASSERT_TRUE(client_->Set(kPlayer, "Volume", c.set)) << c.set;
    EXPECT_TRUE(ProcessEventsUntil([&] { return g_pPlayer->GetVolume() == c.player; }, 3000)) << c.set;
    EXPECT_EQ(dialog_->VolumeSlider()->GetPos(), c.player) << "the slider shows it";
    EXPECT_DOUBLE_EQ(client_->Get(kPlayer, "Volume").toDouble(), c.player / 100.0);
  }
  // The other way: the window's slider moves what the controls read.
  SendMessage(dialog_.get(), WM_SKINSLIDER_MOVED, 0, 64);
  EXPECT_DOUBLE_EQ(client_->Get(kPlayer, "Volume").toDouble(), 0.64);
}

TEST_F(MprisTest, ChangesAreAnnouncedWhenStopIsPressedAndWhenTheProgrammeChanges) {
  CChanges changes(client_->Bus());
  // The command goes to the dialog directly, as the main window's own Stop button would send it.
  dialog_->OnCommand(cmd::kStop, 0);
  EXPECT_TRUE(changes.WaitFor("PlaybackStatus", "Stopped"));
  dialog_->OnCommand(cmd::kPlay, 0);
  EXPECT_TRUE(changes.WaitFor("PlaybackStatus", "Playing"));

  g_strProgTitle = "A programme that just began";
  g_strProgCode = "0009999";
  // The title and code are set first, so the posted notice announces this programme; its track id
  // comes from "0009999".
  PostMessage(dialog_.get(), UM_PROGRAM_INFO);
  QVariantMap metadata;
  ASSERT_TRUE(changes.WaitForTitle("A programme that just began", &metadata));
  EXPECT_EQ(metadata["mpris:trackid"].value<QDBusObjectPath>().path(),
            "/org/mpris/MediaPlayer2/tobri/programme/0009999");
}

TEST_F(MprisTest, QuitClosesThePlayer) {
  bool finished = false;
  // QDialog::finished marks the player closing after Quit.
  QObject::connect(dialog_.get(), &QDialog::finished, [&] { finished = true; });
  EXPECT_EQ(client_->Call(kRoot, "Quit").type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(ProcessEventsUntil([&] { return finished; }, 3000));
}

// Any program on the session bus may call Quit as often as it likes; while
// scheduled play is on, Quit asks first. The calls that come while the
// question is up open no further question inside it.
TEST_F(MprisTest, AThousandQuitCallsAskOneQuestion) {
  constexpr int kCalls = 1000;
  struct TScheduleOn {
    // Sets scheduled play on for this test and clears it on scope exit, even when an assertion
    // ends the test early.
    TScheduleOn() { g_bScheduleOn = 1; }
    ~TScheduleOn() { g_bScheduleOn = 0; }
  } scheduleOn;
  bool finished = false;
  QObject::connect(dialog_.get(), &QDialog::finished, [&] { finished = true; });
  QDBusMessage quit =
      QDBusMessage::createMethodCall(CMprisService::kServiceName, CMprisService::kObjectPath, kRoot, "Quit");
  std::vector<QDBusPendingCall> calls;
  // All 1000 calls are queued before any reply, each with a 60-second timeout, so they arrive
  // while the question is up.
  for (int i = 0; i < kCalls; ++i) calls.push_back(client_->Bus().asyncCall(quit, 60000));

  // Runs inside the question's own loop: once every call is answered, the
  // questions are counted and the one up is answered Yes.
  int questions = -1;
  QTimer answer;
  // Fires every 50 ms, inside the message box's own loop too, and waits until every call has been
  // answered.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (const QDBusPendingCall& call : calls)
      if (!call.isFinished()) return;
    // The visible message boxes are counted only then; -1 below means the count was never reached.
    questions = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(window) && window->isVisible()) ++questions;
    answer.stop();
    // Yes is clicked on the modal box, which is expected to end the player.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      box->button(QMessageBox::Yes)->click();
  });
  answer.start(50);
  EXPECT_TRUE(ProcessEventsUntil([&] { return finished; }, 60000)) << "Yes ends the player";
  EXPECT_EQ(questions, 1);
  // Every Quit call, including those that came while the question was up, must get a reply and not
  // an error.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const QDBusPendingCall& call) { return call.isError(); }), 0);
}

TEST(MprisTrackId, EveryProgrammeCodeIsAnObjectPath) {
  struct {
    std::string code;
    QString path;
  } const cases[] = {
      {"0001207", "/org/mpris/MediaPlayer2/tobri/programme/0001207"},
      {"a-b.c/d", "/org/mpris/MediaPlayer2/tobri/programme/a_b_c_d"},
      {"", "/org/mpris/MediaPlayer2/TrackList/NoTrack"},
  };
  for (const auto& c : cases) {
    QString path = TMprisState::TrackId(c.code);
    EXPECT_EQ(path, c.path);
  }
}

}  // namespace

#include "mpris_test.moc"
