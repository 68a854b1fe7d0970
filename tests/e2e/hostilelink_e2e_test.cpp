// The real Tobri on a private X server with Debian's Chromium as the user's
// browser, against a broadcaster whose programme link 1 is what a hostile
// one might send: options that make Chromium run a command, a local file, a
// script. A click on the link opens nothing, starts nothing and leaves one
// FAIL line; an ordinary web address still opens.
#include <QPoint>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "chromiumbrowser.h"
#include "files.h"
#include "playerinstall.h"
#include "playertestbase.h"
#include "stationprocess.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kMarker = "MARKER";

struct THostileLink {
  const char* name;
  std::string link;  // kMarker stands for a file the link would make
  bool opens;
  friend void PrintTo(const THostileLink& c, std::ostream* os) { *os << c.name; }
};

class HostileLinkEndToEnd : public ::testing::TestWithParam<THostileLink>, protected CPlayerTestBase {
 protected:
  void SetUp() override {
    if (!CChromiumBrowser::Installed()) GTEST_SKIP() << "chromium is not installed";
    CStationProcess::TOptions o;
    std::string link = GetParam().link;
    if (size_t at = link.find(kMarker); at != std::string::npos) link.replace(at, kMarker.size(), made_.string());
    // Whatever programme is on air has the link.
    o.prepareData = [link](const fs::path& data) {
      for (const auto& entry : fs::directory_iterator(data / "info"))
        if (ReadFile(entry.path()).find("[LINK_1]") != std::string::npos)
          CStationProcess::SetDataValue(data, "info/" + entry.path().filename().string(), "[LINK_1]", link);
    };
    SetUpPlayer(o);
  }
  void TearDown() override { browser_.Stop(); }

  bool BrowserStarted(std::chrono::milliseconds limit) const {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(100ms))
      if (!browser_.Processes().empty()) return true;
    return false;
  }

  bool LogLineStarting(const std::string& start, std::chrono::milliseconds limit) const {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(100ms))
      for (const std::string& line : install_->Log())
        if (line.rfind(start, 0) == 0) return true;
    return false;
  }

  const fs::path made_ = fs::current_path() / "made-by-the-link";
  CChromiumBrowser browser_;
};

TEST_P(HostileLinkEndToEnd, ALinkOpensOnlyAsAWebAddress) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  ASSERT_TRUE(install_->WaitForLog("SUXES to download the program image-1 file.", 20s));
  std::this_thread::sleep_for(500ms);  // the picture is placed as a button
  Click(main_, KeyPoint("[MAIN_LINK1]") + QPoint(8, 8));
  if (GetParam().opens) {
    EXPECT_TRUE(BrowserStarted(10s));
  } else {
    EXPECT_TRUE(LogLineStarting("FAIL to open in the browser \"", 10s));
    EXPECT_FALSE(BrowserStarted(3s)) << "a browser was started";
    EXPECT_FALSE(fs::exists(made_)) << "a command ran";
  }
  browser_.Stop();
  Click(main_, Middle("[MAIN_CLOSE]", "main_btn_close_up.bmp"));
  ExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(
    Links, HostileLinkEndToEnd,
    ::testing::Values(THostileLink{"RendererPrefix", "--renderer-cmd-prefix=/bin/sh -c touch${IFS}" + kMarker, false},
                      THostileLink{"GpuLauncher", "--gpu-launcher=/usr/bin/touch " + kMarker, false},
                      THostileLink{"AddressWithAnOption", "http://www.example.org/ --utility-cmd-prefix=/usr/bin/touch",
                                   false},
                      THostileLink{"LocalFile", "file:///etc/passwd", false},
                      THostileLink{"Script", "javascript:alert(document.cookie)", false},
                      THostileLink{"WebPage", "http://www.example.org/programme", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tobri::test
