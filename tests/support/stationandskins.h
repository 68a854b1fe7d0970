#pragma once
// The environment of a test program whose windows talk to the service: one
// demo station for the whole program, named in ./service.ini before anything
// reads the program's configuration; the shipped skins under ./Skins; the
// settings key with its defaults in the program's own store.
//
//   ::testing::Environment* const kEnv =
//       ::testing::AddGlobalTestEnvironment(new tobri::test::CStationAndSkins);
//   std::string host = tobri::test::CStationAndSkins::Station().ServiceHost();
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "prefex.h"
#include "stationprocess.h"

namespace tobri::test {

class CStationAndSkins : public ::testing::Environment {
 public:
  static CStationProcess& Station() { return *station_; }

  CStationAndSkins() = default;
  // A station with these options (the live channels on 8080, say).
  explicit CStationAndSkins(CStationProcess::TOptions options) : options_(std::move(options)) {}

  void SetUp() override {
    station_ = new CStationProcess(options_);
    std::ofstream("service.ini") << "service_host=" << station_->ServiceHost()
                                 << "\nsignon_host=" << station_->SignOnHost()
                                 << "\ndomain=127.0.0.1\nstreaming_server=127.0.0.1\ncode_page=CP949\n";
    std::filesystem::create_symlink(CStationProcess::BinDir() / "Skins", "Skins");
    CPrefex();
  }
  void TearDown() override {
    delete station_;
    station_ = nullptr;
  }

 private:
  CStationProcess::TOptions options_;
  static inline CStationProcess* station_ = nullptr;
};

}  // namespace tobri::test
