/*
 * Sets up a bench run around the real player: it seeds the settings store with a demo log-in and
 * auto log-in, starts a station process, and prepares a player install pointed at that station's
 * hosts. StartPlaying records the desktop's sound, starts the player and reports whether sound
 * came within the limit. StopStation and StartStation end and restart the station on the ports it
 * first got.
 */
#include "benchrig.h"

#include <signal.h>

#include <stdexcept>

#include "prefex.h"
#include "runprogram.h"

namespace fs = std::filesystem;
using tobri::test::CPlayerInstall;
using tobri::test::CStationProcess;

namespace {
constexpr int kStreamPort = 8080;
constexpr std::chrono::minutes kPortWait{15};
// The ports the station had a moment ago may take a little while to be free.
constexpr std::chrono::seconds kRestartPortWait{10};
}  // namespace

CBenchRig::CBenchRig(const fs::path& scratch, CStationProcess::TOptions station)
    : scratch_(scratch), desktop_(scratch) {
  CPrefex store;
  if (!store.SetID("demo") || !store.SetPW("demo1234") || !store.SetOptionAutoLogin(1))
    throw std::runtime_error("cannot seed the settings store");
  station.streamPort = kStreamPort;
  station.busyPortWait = kPortWait;
  station_ = std::make_unique<CStationProcess>(station);
  // Kept so StartStation reuses the service and sign-on ports the player already knows, with a
  // shorter wait for them to be free.
  stationOptions_ = station;
  stationOptions_.servicePort = station_->ServicePort();
  stationOptions_.signOnPort = station_->SignOnPort();
  stationOptions_.busyPortWait = kRestartPortWait;
  install_ = std::make_unique<CPlayerInstall>(scratch / "Tobri", station_->ServiceHost(), station_->SignOnHost());
}

CBenchRig::~CBenchRig() {
  StopRecording();
  install_.reset();  // the player ends before the station and the desktop
}

void CBenchRig::StopStation() { station_.reset(); }

void CBenchRig::StartStation() { station_ = std::make_unique<CStationProcess>(stationOptions_); }

CSoundWatch& CBenchRig::Record() {
  StopRecording();
  const fs::path raw = scratch_ / "sound.raw";
  recorder_ = desktop_.StartRecording(raw);
  // Waits at most 200 × 10 ms = 2 s for the recorder to create the file before watching it.
  for (int i = 0; i < 200 && !fs::exists(raw); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  sound_ = std::make_unique<CSoundWatch>(raw);
  return *sound_;
}

void CBenchRig::StopRecording() {
  // A non-positive id means no recorder is running, so a second call does nothing.
  if (recorder_ <= 0) return;
  kill(recorder_, SIGTERM);
  WaitProgram(recorder_, std::chrono::seconds(5));
  recorder_ = -1;
  sound_.reset();
  fs::remove(scratch_ / "sound.raw");
}

void CBenchRig::StopPlayer() {
  if (player_ > 0) install_->Stop(player_);
  player_ = -1;
}

bool CBenchRig::StartPlaying(std::chrono::milliseconds limit) {
  CSoundWatch& sound = Record();
  const auto started = CSoundWatch::Clock::now();
  player_ = install_->Start(desktop_.Env());
  return sound.WaitForSound(started, limit) >= 0;
}
