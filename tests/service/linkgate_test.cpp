// The gate every address passes before it leaves the player for another
// program, and the reading of $BROWSER that the address is handed to.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>

#include "browsercommand.h"
#include "files.h"
#include "globals.h"
#include "linkgate.h"
#include "qtapp.h"

// Failures show the words, not their bytes.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

struct Address {
  const char* name;
  QString url;
  bool passes;
  friend void PrintTo(const Address& c, std::ostream* os) { *os << c.name; }
};

class LinkGateAddress : public ::testing::TestWithParam<Address> {};

TEST_P(LinkGateAddress, PassesOnlyWebAddressesSafeOnACommandLine) {
  EXPECT_EQ(CLinkGate::IsWebAddress(GetParam().url), GetParam().passes) << GetParam().url.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LinkGateAddress,
    ::testing::Values(
        Address{"PlainHttp", "http://www.morvane.com/event/1.asp?a=1&b=2", true},
        Address{"Https", "https://127.0.0.1:8443/x", true}, Address{"UpperCaseScheme", "HTTP://Example.org/", true},
        Address{"KoreanPath", QString::fromUtf8("http://h.example/검색?q=토브리"), true},
        Address{"QuotesAndBrackets", "http://h.example/e?a=\"><b>", true},
        Address{"BrowserOption", "--renderer-cmd-prefix=/bin/sh -c touch${IFS}/x", false},
        Address{"OptionWithoutSpace", "--gpu-launcher=/bin/true", false},
        Address{"LeadingDash", "-http://h.example/", false}, Address{"LocalFile", "file:///etc/passwd", false},
        Address{"Script", "javascript:alert(1)", false}, Address{"Data", "data:text/html,<b>x</b>", false},
        Address{"OtherScheme", "ftp://h.example/f", false}, Address{"NoScheme", "www.morvane.com/x", false},
        Address{"NoHost", "http:///etc/passwd", false}, Address{"NoSlashes", "http:h.example", false},
        Address{"SpaceInside", "http://h.example/a b", false},
        Address{"SpaceAfter", "http://h.example/ --gpu-launcher=x", false},
        Address{"TabInside", "http://h.example/\t", false}, Address{"LineFeed", "http://h.example/\nx", false},
        Address{"Escape", "http://h.example/\x1b[2J", false}, Address{"Delete", "http://h.example/\x7f", false},
        Address{"RightToLeftOverride", QString::fromUtf8("http://h.example/\u202Egpj.exe"), false},
        Address{"NoBreakSpace", QString::fromUtf8("http://h.example/\u00A0x"), false}, Address{"Empty", "", false},
        Address{"TooLong", "http://h.example/" + QString(CLinkGate::kMaxLength, 'a'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkGate, TurnedAwayAddressGetsOneFailLineNamingItPrintably) {
  EnsureQtApp();
  size_t before = LogMessages(g_log.Path()).size();
  EXPECT_FALSE(CLinkGate::Admit("javascript:alert(\"x\")\x1b\n%", "open in the browser"));
  EXPECT_TRUE(CLinkGate::Admit("http://h.example/", "open in the browser"));
  std::vector<std::string> lines = LogMessages(g_log.Path());
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_EQ(lines.back(), "FAIL to open in the browser \"javascript:alert(%22x%22)%1B%0A%25\": not a web address.");
}

TEST(LinkGate, PrintableCutsLongAddresses) {
  QString shown = CLinkGate::Printable(QString(1000, 'a'));
  EXPECT_EQ(shown, QString(CLinkGate::kMaxShown, 'a') + "...");
  EXPECT_EQ(CLinkGate::Printable(QString::fromUtf8("\u202E")), "%E2%80%AE");
}

struct Browser {
  const char* name;
  QString variable;
  QList<QStringList> commands;
  friend void PrintTo(const Browser& c, std::ostream* os) { *os << c.name; }
};

// The address holds "%s" itself: it is put in once and not read again.
const QString kUrl = "http://h.example/a?b=%s&c=1";

class BrowserVariable : public ::testing::TestWithParam<Browser> {};

TEST_P(BrowserVariable, GivesTheAddressAsOneArgument) {
  EXPECT_EQ(CBrowserCommand::Commands(GetParam().variable, kUrl), GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, BrowserVariable,
    ::testing::Values(Browser{"Unset", "", {{"xdg-open", kUrl}}},
                      Browser{"OnlySeparators", " : :", {{"xdg-open", kUrl}}},
                      Browser{"PlainProgram", "firefox", {{"firefox", kUrl}}},
                      Browser{
                          "Placeholder", "chromium --new-window %s --x", {{"chromium", "--new-window", kUrl, "--x"}}},
                      Browser{"PlaceholderInsideAWord", "browser --app=%s", {{"browser", "--app=" + kUrl}}},
                      Browser{"PercentSign", "browser --label=100%% %s", {{"browser", "--label=100%", kUrl}}},
                      Browser{"PercentOnItsOwn", "browser 50%x", {{"browser", "50%x", kUrl}}},
                      Browser{"List", "w3m:firefox %s", {{"w3m", kUrl}, {"firefox", kUrl}}},
                      Browser{"QuotedWords",
                              "'/opt/my browser/run' --profile \"a b\"",
                              {{"/opt/my browser/run", "--profile", "a b", kUrl}}},
                      Browser{"ShellCharactersStayWords", "browser ; touch x", {{"browser", ";", "touch", "x", kUrl}}},
                      Browser{"EscapesAndEmptyWords", "b\\ c \"x\\\"y\" '' \"\"", {{"b c", "x\"y", "", "", kUrl}}},
                      Browser{"UnclosedQuote", "browser 'a b", {{"browser", "a b", kUrl}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
