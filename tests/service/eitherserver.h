#pragma once
// The service host of a test that holds for both the demo station
// (tobri-station, a process of its own) and the fake inside the test
// (fakestation.h): a table's parameter picks one, and the test sees the
// same data, clock and faults through either.
//
//   class GuideOnEitherServer : public ::testing::TestWithParam<EServer> {};
//   CEitherServer server(GetParam());
//   server.SetClock("2026-12-08 06:30:00");       // the broadcaster's time
//   CServiceClient service(server.Config());
//
// The station starts on first use and starts over (on the same ports, with
// the edits made so far) when the clock or a fault changes.
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakestation.h"
#include "files.h"
#include "serviceconfig.h"
#include "stationprocess.h"
#include "stationtesting.h"

enum class EServer { kFake, kStation };

inline const char* KindName(EServer kind) { return kind == EServer::kFake ? "Fake" : "Station"; }
// As GoogleTest shows the parameter, and names a test by it.
inline void PrintTo(EServer kind, std::ostream* os) { *os << KindName(kind); }
inline std::string ServerName(const ::testing::TestParamInfo<EServer>& info) { return KindName(info.param); }

class CEitherServer {
 public:
  using TEdit = std::function<void(const std::filesystem::path& data)>;

  explicit CEitherServer(EServer kind) {
    if (kind == EServer::kFake) fake_ = std::make_unique<CFakeStation>();
  }
  ~CEitherServer() {
    if (station_) station_->Stop(kQuickStop);
  }
  CEitherServer(const CEitherServer&) = delete;
  CEitherServer& operator=(const CEitherServer&) = delete;

  std::string ServiceHost() { return fake_ ? fake_->ServiceHost() : Station().ServiceHost(); }
  TServiceConfig Config() {
    TServiceConfig config;
    config.serviceHost = ServiceHost();
    config.signonHost = fake_ ? fake_->ServiceHost() : Station().SignOnHost();
    config.domain = "127.0.0.1";
    return config;
  }
  // The data folder the answers are made from, read at every request.
  const std::filesystem::path& DataDir() { return fake_ ? fake_->DataDir() : Station().DataDir(); }

  // Stands the clock at `kst`, the broadcaster's time "YYYY-MM-DD hh:mm:ss".
  void SetClock(const std::string& kst) {
    if (fake_) return fake_->SetClock(kst);
    clock_ = kst;
    if (station_) StartStation();
  }
  // Answers `path` with 500 Internal Server Error from now on.
  void Fail(const std::string& path) {
    if (fake_) return fake_->Fail(path);
    failing_.push_back(path);
    if (station_) StartStation();
  }
  // Changes the data folder now and at every start over.
  void Edit(const TEdit& edit) {
    edit(DataDir());
    edits_.push_back(edit);
  }

  // A data value as the player reads it: from the line after `key` up to
  // the line `end`, with CR LF line ends and the host put in.
  QString DataValue(const std::string& file, const std::string& key, const std::string& end) {
    std::string text = ReadFile(DataDir() / "info" / file);
    size_t from = text.find(key + "\n");
    size_t to = text.find("\n" + end + "\n", from);
    if (from == std::string::npos || to == std::string::npos) return "<missing " + QString::fromStdString(key) + ">";
    QString value = QString::fromStdString(text.substr(from + key.size() + 1, to - from - key.size() - 1));
    return value.replace("\n", "\r\n").replace("{service_host}", QString::fromStdString(ServiceHost()));
  }

  // The fake's own ways; only for EServer::kFake.
  CFakeStation& Fake() { return *fake_; }

 private:
  tobri::test::CStationProcess& Station() {
    if (!station_) StartStation();
    return *station_;
  }

  void StartStation() {
    tobri::test::CStationProcess::TOptions o;
    if (!clock_.empty()) o.args = {"--clock", clock_ + " KST", "--freeze-clock"};
    for (const std::string& path : failing_) o.args.insert(o.args.end(), {"--fail", path});
    o.prepareData = [this](const std::filesystem::path& data) {
      for (const TEdit& edit : edits_) edit(data);
    };
    if (station_) {
      o.servicePort = station_->ServicePort();
      o.signOnPort = station_->SignOnPort();
      o.streamPort = station_->StreamPort();
      o.busyPortWait = kBusyPortWait;
      station_->Stop(kQuickStop);
      station_.reset();
    }
    station_ = std::make_unique<tobri::test::CStationProcess>(o);
  }

  // A port the last station held may linger a moment after it ended.
  static constexpr std::chrono::milliseconds kBusyPortWait{5000};

  std::unique_ptr<CFakeStation> fake_;
  std::unique_ptr<tobri::test::CStationProcess> station_;
  std::string clock_;
  std::vector<std::string> failing_;
  std::vector<TEdit> edits_;
};
