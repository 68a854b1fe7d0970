// CHttpTransfer over TLS against the demo station's HTTPS site and its
// test certificate: a peer is trusted only through the system's
// authorities or those SSL_CERT_FILE and SSL_CERT_DIR name, and an https
// address never hands a request on to plain http.
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "files.h"
#include "httptransfer.h"
#include "qtapp.h"
#include "stationprocess.h"
#include "tcpsockets.h"
#include "tempdir.h"
#include "transferrun.h"

namespace {

namespace fs = std::filesystem;
using tobri::test::CStationProcess;

constexpr char kPicture[] = "/img/0001201_1.bmp";

class Tls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureQtApp();
    CStationProcess::TOptions o;
    o.args = {"--tls-port", "0"};
    station_ = new CStationProcess(o);
  }
  static void TearDownTestSuite() {
    delete station_;
    station_ = nullptr;
  }

  static std::string Secure(const std::string& path) { return "https://" + station_->TlsHost() + path; }

  static CStationProcess* station_;
  CTempDir scratch_;
};

CStationProcess* Tls::station_ = nullptr;

// Where the variables point, in a scratch folder of the test's own.
enum ETrust { kNothing, kFile, kFolder, kSecondFolder, kFileWithoutCertificates, kFolderWithoutCertificates };

struct TTrustCase {
  const char* name;
  ETrust trust;
  CHttpTransfer::EOutcome outcome;
};

void PrintTo(const TTrustCase& c, std::ostream* os) { *os << c.name; }

class Trusted : public Tls, public ::testing::WithParamInterface<TTrustCase> {};

TEST_P(Trusted, OnlyThroughTheAuthoritiesNamed) {
  const TTrustCase& c = GetParam();
  const fs::path certs = scratch_ / "certs", empty = scratch_ / "empty", notes = scratch_ / "notes.pem";
  fs::create_directories(certs);
  fs::create_directories(empty);
  fs::copy_file(CStationProcess::TlsCertificate(), certs / "station.pem");
  std::ofstream(notes) << "no certificate here\n";
  std::ofstream(empty / "notes.pem") << "nor here\n";
  std::string file, folders;
  switch (c.trust) {
    case kNothing: break;
    case kFile: file = CStationProcess::TlsCertificate().string(); break;
    case kFolder: folders = certs.string(); break;
    case kSecondFolder: folders = empty.string() + ":" + certs.string(); break;
    case kFileWithoutCertificates: file = notes.string(); break;
    case kFolderWithoutCertificates: folders = empty.string(); break;
  }
  CScopedEnv fileVar("SSL_CERT_FILE", file), folderVar("SSL_CERT_DIR", folders);

  CHttpTransfer transfer(Secure(kPicture), {});
  TRun run = RunToEnd(transfer);
  ASSERT_GE(run.ms, 0);
  EXPECT_EQ(run.finished, 1);
  EXPECT_EQ(transfer.Result(), c.outcome);
  const bool trusted = c.outcome == CHttpTransfer::kDone;
  // An untrusted peer never gets the request: no answer at all.
  EXPECT_EQ(transfer.HeadersComplete(), trusted);
  if (trusted) {
    EXPECT_EQ(transfer.Status(), 200);
    EXPECT_EQ(run.body, ReadFile(station_->DataDir() / "img" / "0001201_1.bmp"));
  } else {
    EXPECT_TRUE(run.body.empty());
  }
  EXPECT_EQ(OwnTcpSockets(station_->TlsPort()), 0);
}

INSTANTIATE_TEST_SUITE_P(Authorities, Trusted,
                         ::testing::Values(TTrustCase{"ByTheFile", kFile, CHttpTransfer::kDone},
                                           TTrustCase{"ByAFolder", kFolder, CHttpTransfer::kDone},
                                           TTrustCase{"ByTheSecondOfTwoFolders", kSecondFolder, CHttpTransfer::kDone},
                                           TTrustCase{"NotByTheSystemAlone", kNothing, CHttpTransfer::kFailed},
                                           TTrustCase{"NotByAFileWithoutCertificates", kFileWithoutCertificates,
                                                      CHttpTransfer::kFailed},
                                           TTrustCase{"NotByAFolderWithoutCertificates", kFolderWithoutCertificates,
                                                      CHttpTransfer::kFailed}),
                         [](const ::testing::TestParamInfo<TTrustCase>& info) { return std::string(info.param.name); });

// The station's sign-on goes http -> https -> http: its HTTPS hop sets the
// member's cookie and sends the browser back to the plain site. Followed by
// the transfer, the chain stops at the HTTPS hop's redirect, its cookie kept.
TEST_F(Tls, HttpsNeverLeadsToHttp) {
  CScopedEnv trust("SSL_CERT_FILE", CStationProcess::TlsCertificate().string());
  const std::string back = "http://" + station_->ServiceHost() + "/empty.asp";
  const std::string signOn = "http://" + station_->SignOnHost() + "/subloginproc.asp?userid=demo&passwd=demo1234" +
                             "&returnurl=" + back + "&eradio=Y";
  CHttpTransfer::CookieJar jar;
  CHttpTransfer::TOptions options;
  options.cookies = &jar;

  // Not followed: the sign-on sends to its HTTPS hop.
  CHttpTransfer first(signOn, options);
  ASSERT_GE(RunToEnd(first).ms, 0);
  ASSERT_EQ(first.Status(), 302);
  const QUrl hop(QString::fromStdString(first.HeaderValue("Location")));
  ASSERT_EQ(hop.scheme(), "https");

  // Followed from the start: http to https is allowed, https to http not.
  options.followRedirects = true;
  CHttpTransfer followed(signOn, options);
  TRun run = RunToEnd(followed);
  ASSERT_GE(run.ms, 0);
  EXPECT_EQ(followed.Result(), CHttpTransfer::kFailed);
  EXPECT_EQ(followed.Status(), 302);
  EXPECT_EQ(followed.HeaderValue("Location"), back);
  EXPECT_TRUE(run.body.empty());
  EXPECT_NE(followed.HeaderValue("Set-Cookie").find("USER%5FNAME="), std::string::npos);
  bool member = false;
  for (const auto& [key, line] : jar) member = member || line.find("USER%5FNAME") != std::string::npos;
  EXPECT_TRUE(member) << "the HTTPS hop's cookie is kept";
  EXPECT_EQ(OwnTcpSockets(station_->TlsPort()), 0);

  // The plain page itself is there: only the step down was refused.
  CHttpTransfer plain(back, {});
  ASSERT_GE(RunToEnd(plain).ms, 0);
  EXPECT_EQ(plain.Result(), CHttpTransfer::kDone);
  EXPECT_EQ(plain.Status(), 200);
}

}  // namespace
