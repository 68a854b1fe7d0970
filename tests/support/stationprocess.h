// Starts tobri-station as a child process for a test: on free loopback
// ports, with a private copy of its data folder, and stops it (SIGTERM, by
// pid) when the object goes away.
//
//   tobri::test::CStationProcess station;             // defaults
//   httplib::Client web("127.0.0.1", station.ServicePort());
//
//   tobri::test::CStationProcess::TOptions o;
//   o.args = {"--clock", "2026-12-08 05:59:07", "--freeze-clock"};
//   o.prepareData = [](const std::filesystem::path& dir) { /* edit files */ };
//   tobri::test::CStationProcess fixed(o);
#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tobri::test {

class CStationProcess {
 public:
  struct TOptions {
    // Further command-line options (--clock, --slow PATH, ...).
    std::vector<std::string> args;
    // Called with the data folder copy before the station starts.
    std::function<void(const std::filesystem::path&)> prepareData;
    // 0 takes any free port; the station reports what it bound.
    int servicePort = 0;
    int signOnPort = 0;
    int streamPort = 0;
    std::chrono::milliseconds startTimeout{10000};
    // A fixed port may be held by another run on the machine for a
    // while: a start that fails is tried again until this much time has
    // passed (0: once only).
    std::chrono::milliseconds busyPortWait{0};
    // The folder of the station program and its data; empty: BinDir().
    std::filesystem::path binDir;
  };

  // Starts the station and waits until it answers; throws
  // std::runtime_error when it does not come up.
  CStationProcess();
  explicit CStationProcess(TOptions options);
  ~CStationProcess();
  CStationProcess(const CStationProcess&) = delete;
  CStationProcess& operator=(const CStationProcess&) = delete;

  int ServicePort() const { return servicePort_; }
  int SignOnPort() const { return signOnPort_; }
  int StreamPort() const { return streamPort_; }
  // The HTTPS site (option --tls-port); 0 without one.
  int TlsPort() const { return tlsPort_; }
  // "127.0.0.1:<port>", as the player's service.ini names hosts.
  std::string ServiceHost() const { return "127.0.0.1:" + std::to_string(servicePort_); }
  std::string SignOnHost() const { return "127.0.0.1:" + std::to_string(signOnPort_); }
  std::string StreamHost() const { return "127.0.0.1:" + std::to_string(streamPort_); }
  std::string TlsHost() const { return "127.0.0.1:" + std::to_string(tlsPort_); }
  // The certificate of the HTTPS site, for SSL_CERT_FILE.
  static std::filesystem::path TlsCertificate() { return BinDir() / "station" / "tls" / "cert.pem"; }

  const std::filesystem::path& DataDir() const { return dataDir_; }
  pid_t Pid() const { return pid_; }
  // The next line of the station's standard output that starts with
  // `start`, once it came within `timeout`; empty when none did. Lines
  // passed over on the way are gone.
  std::string WaitForLine(const std::string& start, std::chrono::milliseconds timeout);

  // Takes the stream off the air (SIGUSR1: its port closes, listeners are
  // dropped) or puts it back (SIGUSR2) and waits for the station to say
  // so; false when it did not within `timeout`.
  bool SetStreamOnAir(bool on, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

  // From fork to the station's ready line.
  std::chrono::milliseconds StartUpTime() const { return startUp_; }

  // Sends SIGTERM and waits up to `timeout`; returns the exit code, or
  // -1 when it had to be killed or died of a signal. Idempotent.
  int Stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

  // Rewrites the line after `tag` in the data file `file` (relative to
  // the data folder `data`) to `value`; for TOptions::prepareData.
  static void SetDataValue(const std::filesystem::path& data, const std::string& file, const std::string& tag,
                           const std::string& value);

  // Where the built programs are: $TOBRI_BIN_DIR, else the build's bin.
  static std::filesystem::path BinDir();

 private:
  void Start(const TOptions& options);
  void Clear();

  pid_t pid_ = -1;
  int out_ = -1;
  std::string unread_;  // output read but not yet taken by a line
  int exitCode_ = -1;
  int servicePort_ = 0;
  int signOnPort_ = 0;
  int streamPort_ = 0;
  int tlsPort_ = 0;
  std::filesystem::path scratch_;
  std::filesystem::path dataDir_;
  std::chrono::milliseconds startUp_{0};
};

}  // namespace tobri::test
