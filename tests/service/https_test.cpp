// HTTPS wherever a service address or a file address may point: a picture
// of the programme, a download and the sign-on chain, against the demo
// station's HTTPS site with its test certificate. The certificate is
// trusted only the way a user would trust a private authority, through
// SSL_CERT_FILE; without it every step fails as a failure of that step.
#include <QFile>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "qtapp.h"

#include "downloader.h"
#include "files.h"
#include "globals.h"
#include "programguide.h"
#include "programmedata.h"
#include "serviceclient.h"
#include "stationtesting.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using tobri::test::CStationProcess;

void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = ReadFile(file);
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary) << text;
}

class Https : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  void SetUp() override {
    g_strProgCode.clear();
    CStationProcess::TOptions o;
    // 06:30 there: the first programme, whose first picture comes over HTTPS.
    o.args = {"--clock", "2026-12-08 06:30:00 KST", "--freeze-clock", "--tls-port", "0"};
    o.prepareData = [](const fs::path& data) {
      Replace(data / "info" / "0001201.txt", "http://{service_host}/img/0001201_1.bmp",
              "https://{tls_host}/img/0001201_1.bmp");
    };
    station_ = std::make_unique<CStationProcess>(o);
    ASSERT_GT(station_->TlsPort(), 0);
  }
  void TearDown() override { station_->Stop(kQuickStop); }

  // The guide's whole first cycle; true once the pictures are over.
  bool RunGuide() {
    CMessageRecorder<> owner;
    CServiceClient service(ConfigOf(*station_));
    CProgramGuide guide(&owner, &service, ConfigOf(*station_));
    return SpinUntil([&] { return owner.Has(UM_PROGRAM_IMAGES); });
  }
  QString Downloaded(const char* name) const {
    return QString::fromStdString((cache_ / "Tobri" / "mavel_dx" / name).string());
  }
  std::string InstallerUrl() const { return "https://" + station_->TlsHost() + "/download/setup.exe"; }

  CTempDir cache_;
  CScopedEnv cacheEnv_{"XDG_CACHE_HOME", cache_.str()};
  std::unique_ptr<CStationProcess> station_;
};

TEST_F(Https, TrustedStationServesPicturesDownloadsAndTheSignOn) {
  // Read at the first https request, as the program does.
  CScopedEnv trust("SSL_CERT_FILE", CStationProcess::TlsCertificate().string());

  size_t before = LogLength();
  ASSERT_TRUE(RunGuide());
  EXPECT_EQ(ReadFile(Downloaded("0001201_1.bmp").toStdString()),
            ReadFile(station_->DataDir() / "img" / "0001201_1.bmp"));
  std::vector<std::string> log = LogTail(before);
  EXPECT_NE(std::find(log.begin(), log.end(), "SUXES to download the program image-1 file."), log.end());

  EXPECT_TRUE(CDownloader::Download(QString::fromStdString(InstallerUrl()), Downloaded("setup.exe")));
  EXPECT_EQ(ReadFile(Downloaded("setup.exe").toStdString()), ReadFile(station_->DataDir() / "download" / "setup.exe"));

  // With an HTTPS site the sign-on sets the member cookie on an HTTPS hop.
  CServiceClient service(ConfigOf(*station_));
  EXPECT_EQ(service.LogIn("demo", "demo1234", 5000), CServiceClient::kLoggedIn);
  EXPECT_EQ(g_strUserName, QString::fromUtf8("김토브리"));
}

TEST_F(Https, UntrustedCertificateFailsEachStep) {
  size_t before = LogLength();
  ASSERT_TRUE(RunGuide());
  EXPECT_FALSE(QFile::exists(Downloaded("0001201_1.bmp")));
  std::vector<std::string> log = LogTail(before);
  EXPECT_EQ(std::count(log.begin(), log.end(), "FAIL to download the program image-1 file."), 3);

  EXPECT_FALSE(CDownloader::Download(QString::fromStdString(InstallerUrl()), Downloaded("setup.exe")));
  EXPECT_FALSE(QFile::exists(Downloaded("setup.exe")));

  CServiceClient service(ConfigOf(*station_));
  EXPECT_EQ(service.LogIn("demo", "demo1234", 5000), CServiceClient::kNoConnection);
  EXPECT_EQ(LogTail(before).back(), "FAIL to log-in: NOTCONNECTED.");
}

}  // namespace
