// The TLS library is mapped only once a request needs it: a program that
// makes plain http requests, redirects and cookies included, maps no TLS
// library and none of Qt's TLS backends; its first https request brings
// them. A program of its own, since the other tests' servers link OpenSSL.
#include <QCoreApplication>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "cannedserver.h"
#include "httptransfer.h"
#include "stationprocess.h"
#include "tempdir.h"
#include "transferrun.h"

namespace {

using tobri::test::CStationProcess;

// The files of this process's mappings that are TLS libraries or Qt's
// TLS backend plugins.
std::set<std::string> TlsMappings() {
  static const char* const kTls[] = {"libssl.so",  "libcrypto.so",          "libgnutls.so",
                                     "libnss3.so", "libqopensslbackend.so", "libqcertonlybackend.so",
                                     "libcurl.so"};
  std::set<std::string> found;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string file = line.substr(slash);
    for (const char* name : kTls)
      if (file.find(name) != std::string::npos) found.insert(file);
  }
  return found;
}

std::string Join(const std::set<std::string>& files) {
  std::string text;
  for (const std::string& file : files) text += file + "\n";
  return text;
}

TEST(TlsOnUse, PlainHttpMapsNoTlsLibraryUntilTheFirstHttpsRequest) {
  static int argc = 1;
  static char arg0[] = "tlsonuse-tests";
  static char* argv[] = {arg0, nullptr};
  QCoreApplication app(argc, argv);
  ASSERT_TRUE(TlsMappings().empty()) << Join(TlsMappings());

  CCannedServer plain([](const std::string& request) {
    if (request.starts_with("GET /moved "))
      return CCannedServer::TAnswer{
          {"HTTP/1.1 302 Found\r\nLocation: /page\r\nSet-Cookie: a=1\r\nContent-Length: 0\r\n\r\n"}};
    return CCannedServer::TAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}};
  });
  CHttpTransfer::CookieJar jar;
  CHttpTransfer::TOptions options;
  options.followRedirects = true;
  options.cookies = &jar;
  CHttpTransfer http(plain.Url("/moved"), options);
  TRun run = RunToEnd(http);
  ASSERT_GE(run.ms, 0);
  ASSERT_EQ(http.Result(), CHttpTransfer::kDone);
  EXPECT_EQ(run.body, "ok");
  EXPECT_EQ(plain.Accepted(), 2);
  EXPECT_EQ(jar.size(), 1u);
  EXPECT_TRUE(TlsMappings().empty()) << Join(TlsMappings());

  CStationProcess::TOptions o;
  o.args = {"--tls-port", "0"};
  CStationProcess station(o);
  CScopedEnv trust("SSL_CERT_FILE", CStationProcess::TlsCertificate().string());
  CHttpTransfer https("https://" + station.TlsHost() + "/img/0001201_1.bmp", {});
  ASSERT_GE(RunToEnd(https).ms, 0);
  EXPECT_EQ(https.Result(), CHttpTransfer::kDone);
  EXPECT_FALSE(TlsMappings().empty()) << "the https request maps Qt's TLS backend and its library";
}

}  // namespace
