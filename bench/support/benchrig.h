#pragma once
// The real player playing the FM channel on a private desktop (Xvfb and a
// PulseAudio null sink whose sound can be recorded), logged in by itself as
// the demo member, against a demo station whose stream is on port 8080,
// where the player's addresses ask for it. Another run on the machine may
// hold that port for a while: the rig waits for it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "desktop.h"
#include "playerinstall.h"
#include "soundwatch.h"
#include "stationprocess.h"

class CBenchRig {
 public:
  // Everything goes into `scratch` (see BenchScratch); throws
  // std::runtime_error when the desktop or the station does not come up.
  CBenchRig(const std::filesystem::path& scratch, tobri::test::CStationProcess::TOptions station);
  ~CBenchRig();
  CBenchRig(const CBenchRig&) = delete;
  CBenchRig& operator=(const CBenchRig&) = delete;

  // Starts the player and waits until its sound is recorded; false when
  // none came within `limit`. The recording goes on.
  bool StartPlaying(std::chrono::milliseconds limit);
  pid_t Player() const { return player_; }
  // Ends the player as the session's end does (SIGTERM), so that another
  // can be started on the same desktop.
  void StopPlayer();
  // What another program needs to play into the same sink.
  std::map<std::string, std::string> Env() const { return desktop_.Env(); }

  // Records the sink from now on (again), read by the watch.
  CSoundWatch& Record();
  void StopRecording();
  // The watch of the recording under way, or null.
  CSoundWatch* Sound() { return sound_.get(); }

  tobri::test::CStationProcess& Station() { return *station_; }
  // The whole broadcaster gone (SIGTERM to the station) and back on the same
  // ports, with a fresh copy of its data; StartStation throws when it does
  // not come up.
  void StopStation();
  void StartStation();
  const tobri::test::CPlayerInstall& Install() const { return *install_; }
  size_t LogLines() const { return install_->Log().size(); }

 private:
  std::filesystem::path scratch_;
  tobri::test::CDesktop desktop_;
  tobri::test::CStationProcess::TOptions stationOptions_;
  std::unique_ptr<tobri::test::CStationProcess> station_;
  std::unique_ptr<tobri::test::CPlayerInstall> install_;
  std::unique_ptr<CSoundWatch> sound_;
  pid_t player_ = -1;
  pid_t recorder_ = -1;
};
