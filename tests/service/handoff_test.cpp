// The browser hand-off and the post page, with a $BROWSER script that
// records what it was asked to open.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "qtapp.h"

#include "activitylog.h"
#include "browserhandoff.h"
#include "files.h"
#include "globals.h"
#include "localhttpserver.h"
#include "postpage.h"
#include "serviceconfig.h"
#include "servicetesting.h"
#include "tempdir.h"

namespace fs = std::filesystem;

namespace {

class HandOffTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }

  // The browser notes its arguments and, for a page on the disk, the
  // page's mode and text, as a browser reads it.
  void SetUp() override {
    std::ofstream(script_) << "#!/bin/sh\necho \"$@\" >> '" << opened_.string() << "'\n"
                           << "for a; do case $a in file://*) f=${a#file://}; stat -c %a \"$f\" >> '" << pages_.string()
                           << "'; cat \"$f\" >> '" << pages_.string() << "';; esac; done\n";
    fs::permissions(script_, fs::perms::owner_all);
  }

  // Waits until the browser script has been run `count` times.
  std::vector<std::string> Opened(size_t count) {
    QElapsedTimer t;
    t.start();
    while (ReadLines(opened_).size() < count && t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ReadLines(opened_);
  }

  CTempDir dir_;
  fs::path script_ = dir_ / "browser.sh";
  fs::path opened_ = dir_ / "opened.txt";
  fs::path pages_ = dir_ / "pages.txt";
  CScopedEnv browser_{"BROWSER", script_.string()};
  CScopedEnv display_{"DISPLAY", ""};  // no windows to find: the hand-off waits its 8 s out
};

TEST_F(HandOffTest, BrowserVariableWithPlaceholder) {
  CScopedEnv browser("BROWSER", script_.string() + " --new-tab %s:firefox");
  ASSERT_TRUE(CBrowserHandOff::Open("http://example.org/a?b=1"));
  EXPECT_EQ(Opened(1), std::vector<std::string>{"--new-tab http://example.org/a?b=1"});
}

TEST_F(HandOffTest, OtherSitesOpenAtOnce) {
  QElapsedTimer t;
  t.start();
  CActivityLog::OpenSiteLoggedIn(nullptr, "http://elsewhere.example/page", "demo", "demo1234");
  EXPECT_EQ(Opened(1), std::vector<std::string>{"http://elsewhere.example/page"});
  EXPECT_LT(t.elapsed(), 3000);
}

TEST_F(HandOffTest, WithoutPasswordTheOwnSiteOpensDirectly) {
  CActivityLog::OpenSiteLoggedIn(nullptr, "http://127.0.0.1:8081/x", "demo", "");
  EXPECT_EQ(Opened(1), std::vector<std::string>{"http://127.0.0.1:8081/x"});
}

// The sign-on address carries the password: the browser gets a private page
// that sends it on, and the address itself is never an argument.
TEST_F(HandOffTest, OwnSiteGoesThroughTheSignOnFirst) {
  const TServiceConfig& c = TServiceConfig::Current();
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(50);
  QElapsedTimer t;
  t.start();
  CActivityLog::OpenSiteLoggedIn(nullptr, "", "ab", "c");
  EXPECT_GE(t.elapsed(), CBrowserHandOff::kSignOnWaitMs - 100) << "no window came up: it waited its time out";
  EXPECT_GE(ticks, 100) << "the program kept handling its events meanwhile";
  std::vector<std::string> opened = Opened(2);
  ASSERT_EQ(opened.size(), 2u);
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(opened[0].rfind("file://" + runtime + "/tobri-page-", 0), 0u) << opened[0];
  EXPECT_TRUE(fs::exists(opened[0].substr(7))) << "no return page seen: kept for a browser still starting";
  EXPECT_EQ(opened[1], "http://" + c.serviceHost);

  std::vector<std::string> page = ReadLines(pages_);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page[0], "600") << "the page is the user's alone";
  std::string text;
  for (const std::string& line : page) text += line;
  EXPECT_NE(text.find("url=http://" + c.signonHost +
                      "/subloginproc.asp?userid=%61%62&amp;passwd=%63&amp;returnurl="
                      "http://" +
                      c.serviceHost + "/empty.asp&amp;eradio=Y\""),
            std::string::npos)
      << text;
}

// Addresses from the broadcaster's files reach the browser only when they
// are web addresses: options that would have a browser run a command, local
// files and scripts never get as far as a command line, and each leaves its
// FAIL line.
TEST_F(HandOffTest, HostileLinksNeverReachTheBrowser) {
  const std::string own = "http://" + TServiceConfig::Current().serviceHost;
  const fs::path made = dir_ / "made";
  const std::vector<std::string> links = {
      "--renderer-cmd-prefix=/bin/sh -c touch${IFS}" + made.string(),
      "--gpu-launcher=/usr/bin/touch " + made.string(),
      "--utility-cmd-prefix=/usr/bin/touch " + made.string(),
      own + "/ --renderer-cmd-prefix=/usr/bin/touch",
      own + "/ --gpu-launcher=x",
      "-" + own,
      "file:///etc/passwd",
      "javascript:alert(1)",
  };
  size_t before = LogLength();
  std::vector<std::string> refused;
  for (const std::string& link : links) {
    CActivityLog::OpenSiteLoggedIn(nullptr, link.c_str(), "demo", "demo1234");
    refused.push_back("FAIL to open in the browser \"" + link + "\": not a web address.");
  }
  EXPECT_EQ(LogTail(before), refused);
  CActivityLog::OpenSiteLoggedIn(nullptr, "http://elsewhere.example/ok", "demo", "demo1234");
  // Given the time a second start would need to show.
  EXPECT_EQ(Opened(2), std::vector<std::string>{"http://elsewhere.example/ok"});
  EXPECT_FALSE(fs::exists(made)) << "a command ran";
}

TEST_F(HandOffTest, NoPasswordOnAnyCommandLine) {
  CActivityLog::OpenSiteLoggedIn(nullptr, "http://127.0.0.1:8081/x", "demo", "Secret12");
  std::string arguments;
  for (const std::string& line : Opened(2)) arguments += line + "\n";
  for (const char* form : {"Secret12", "%53%65%63%72%65%74%31%32", "5365637265743132", "%53%65", "5365"})
    EXPECT_EQ(arguments.find(form), std::string::npos) << form << " in " << arguments;
}

}  // namespace

namespace {

// A post opened in the browser: the page the browser was given, as it read it.
class PostPageTest : public HandOffTest {
 protected:
  std::string PageRead() {
    std::string page;
    QElapsedTimer t;
    t.start();
    while ((page = ReadFile(pages_)).find("</html>") == std::string::npos && t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return page;
  }
};

TEST_F(PostPageTest, ThePagePostsEachFieldOfTheBodyToTheAddress) {
  ASSERT_TRUE(CPostPage::Open("http://127.0.0.1:9/tobri.asp", "src=%61%70%70&ni=64656D6F&ei=%43%33%41%31"));
  std::vector<std::string> opened = Opened(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("file://" + std::string(std::getenv("XDG_RUNTIME_DIR")) + "/", 0), 0u) << opened[0];
  std::string page = PageRead();
  EXPECT_EQ(page.rfind("600\n", 0), 0u) << "the page is the user's alone";
  EXPECT_NE(page.find("<form method=\"post\" enctype=\"application/x-www-form-urlencoded\" "
                      "action=\"http://127.0.0.1:9/tobri.asp\">"),
            std::string::npos);
  EXPECT_NE(page.find("<input type=\"hidden\" name=\"src\" value=\"app\">\n"
                      "<input type=\"hidden\" name=\"ni\" value=\"64656D6F\">\n"
                      "<input type=\"hidden\" name=\"ei\" value=\"C3A1\">\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("onload=\"document.forms[0].submit()\""), std::string::npos);
}

struct TPostField {
  const char* name;
  std::string action, body;
  std::string expected;  // a piece of the page
  friend void PrintTo(const TPostField& c, std::ostream* os) { *os << c.name; }
};

class PostPageHtml : public ::testing::TestWithParam<TPostField> {};

// Values are bytes: whatever code page they are in passes as it is, in a
// page whose characters are the byte values; markup in them is escaped.
TEST_P(PostPageHtml, HoldsTheFieldAsTheBrowserWillPostIt) {
  std::string page = CPostPage::Html(GetParam().action, GetParam().body).toStdString();
  EXPECT_NE(page.find(GetParam().expected), std::string::npos) << page;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PostPageHtml,
    ::testing::Values(TPostField{"EmptyValues", "http://h/e", "src=%61&ni=&ei=",
                                 "name=\"ni\" value=\"\">\n<input type=\"hidden\" name=\"ei\" value=\"\">"},
                      TPostField{"CodePageBytes", "http://h/e", "ni=%B1%E8", "name=\"ni\" value=\"\xB1\xE8\">"},
                      TPostField{"MarkupInAValue", "http://h/e", "ni=%22%3E%3Cscript%3E",
                                 "value=\"&quot;&gt;&lt;script&gt;\">"},
                      TPostField{"PlusIsASpace", "http://h/e", "ni=a+b", "value=\"a b\">"},
                      TPostField{"MarkupInTheAddress", "http://h/e?a=\"><b>", "ni=1",
                                 "action=\"http://h/e?a=&quot;&gt;&lt;b&gt;\">"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only web pages are posted to: a script address would run in the page.
TEST_F(PostPageTest, OnlyWebAddressesAreOpened) {
  for (const char* action : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", ""})
    EXPECT_FALSE(CPostPage::Open(action, "ni=1")) << action;
  EXPECT_TRUE(CPostPage::Open("HTTPS://127.0.0.1:9/e", "ni=1"));
  EXPECT_EQ(Opened(1).size(), 1u);
}

}  // namespace
