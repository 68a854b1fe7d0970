// The Debian package's player as a user runs it: the package unpacked (not
// installed) into a root of the test's own, its demo station started from
// there on the ports the packaged service.ini names, and the player started
// through the packaged `tobri` command on a private desktop, logging in by
// typing and playing FM into the recorded null sink.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "builtpackage.h"
#include "desktop.h"
#include "files.h"
#include "playerinstall.h"
#include "playertestbase.h"
#include "stationprocess.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kFm = 440;

class PackageEndToEnd : public ::testing::Test, protected CPlayerTestBase {
 protected:
  void SetUp() override {
    fs::path root = fs::current_path() / "root";
    ASSERT_NO_FATAL_FAILURE(Unpack(root));
    fs::path folder = root / "usr/lib/tobri";
    std::string ini = ReadFile(folder / "service.ini");
    CStationProcess::TOptions station;
    station.binDir = folder;
    station.servicePort = Port(ini, "service_host");
    station.signOnPort = Port(ini, "signon_host");
    // The player asks for its streams on this port whatever service.ini says.
    station.streamPort = 8080;
    desktop_ = std::make_unique<CDesktop>(fs::current_path());
    station_ = std::make_unique<CStationProcess>(station);
    install_ = std::make_unique<CPlayerInstall>(folder, root / "usr/bin/tobri");
    UseSkin("Tobri2");
  }

  // The port of "key=127.0.0.1:<port>" in service.ini.
  static int Port(const std::string& ini, const std::string& key) {
    size_t at = ini.find("\n" + key + "=127.0.0.1:");
    EXPECT_NE(at, std::string::npos) << key << " in " << ini;
    return at == std::string::npos ? -1 : std::stoi(ini.substr(at + key.size() + 12));
  }
};

TEST_F(PackageEndToEnd, PackagedPlayerLogsInAndPlaysFmFromTheUnpackedRoot) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  TSound fm = desktop_->WaitForTone(kFm, 8s);
  EXPECT_TRUE(fm.HasTone()) << "rms " << fm.rms << ", 440 Hz band " << fm.tone;
  EXPECT_EQ(install_->CountLog("SUXES to log-in."), 1);
}

}  // namespace
}  // namespace tobri::test
