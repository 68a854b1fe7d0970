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

// One row of the address table: the name gtest prints for it, the address, and whether
// CLinkGate::IsWebAddress must accept it.
struct TAddress {
  const char* name;
  QString url;
  bool passes;
  // Printing only the name keeps a failing row readable, even when its address holds escape,
  // delete or line-break characters.
  friend void PrintTo(const TAddress& c, std::ostream* os) { *os << c.name; }
};

class LinkGateAddress : public ::testing::TestWithParam<TAddress> {};

// Each row's address is streamed on failure, so a mismatch shows which address got the wrong
// verdict.
TEST_P(LinkGateAddress, PassesOnlyWebAddressesSafeOnACommandLine) {
  EXPECT_EQ(CLinkGate::IsWebAddress(GetParam().url), GetParam().passes) << GetParam().url.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LinkGateAddress,
    ::testing::Values(
        TAddress{"PlainHttp", "http://www.morvane.com/event/1.asp?a=1&b=2", true},
        TAddress{"Https", "https://127.0.0.1:8443/x", true}, TAddress{"UpperCaseScheme", "HTTP://Example.org/", true},
        TAddress{"KoreanPath", QString::fromUtf8("http://h.example/검색?q=토브리"), true},
        TAddress{"QuotesAndBrackets", "http://h.example/e?a=\"><b>", true},
        TAddress{"BrowserOption", "--renderer-cmd-prefix=/bin/sh -c touch${IFS}/x", false},
        TAddress{"OptionWithoutSpace", "--gpu-launcher=/bin/true", false},
        TAddress{"LeadingDash", "-http://h.example/", false}, TAddress{"LocalFile", "file:///etc/passwd", false},
        TAddress{"Script", "javascript:alert(1)", false}, TAddress{"Data", "data:text/html,<b>x</b>", false},
        TAddress{"OtherScheme", "ftp://h.example/f", false}, TAddress{"NoScheme", "www.morvane.com/x", false},
        TAddress{"NoHost", "http:///etc/passwd", false}, TAddress{"NoSlashes", "http:h.example", false},
        TAddress{"SpaceInside", "http://h.example/a b", false},
        TAddress{"SpaceAfter", "http://h.example/ --gpu-launcher=x", false},
        TAddress{"TabInside", "http://h.example/\t", false}, TAddress{"LineFeed", "http://h.example/\nx", false},
        TAddress{"Escape", "http://h.example/\x1b[2J", false}, TAddress{"Delete", "http://h.example/\x7f", false},
        TAddress{"RightToLeftOverride", QString::fromUtf8("http://h.example/\u202Egpj.exe"), false},
        TAddress{"NoBreakSpace", QString::fromUtf8("http://h.example/\u00A0x"), false}, TAddress{"Empty", "", false},
        TAddress{"TooLong", "http://h.example/" + QString(CLinkGate::kMaxLength, 'a'), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Admit writes to the log only when it refuses. Of the two calls here, only the first is refused,
// so exactly one line is added.
TEST(LinkGate, TurnedAwayAddressGetsOneFailLineNamingItPrintably) {
  EnsureQtApp();
  // Counting the existing lines first makes the check independent of whatever earlier tests
  // logged.
  size_t before = LogMessages(g_log.Path()).size();
  EXPECT_FALSE(CLinkGate::Admit("javascript:alert(\"x\")\x1b\n%", "open in the browser"));
  EXPECT_TRUE(CLinkGate::Admit("http://h.example/", "open in the browser"));
  std::vector<std::string> lines = LogMessages(g_log.Path());
  ASSERT_EQ(lines.size(), before + 1);
  // The second argument gives the words after "FAIL to". The refused address is shown
  // percent-encoded: `"` becomes %22, escape %1B, line feed %0A, and `%` itself %25.
  EXPECT_EQ(lines.back(), "FAIL to open in the browser \"javascript:alert(%22x%22)%1B%0A%25\": not a web address.");
}

TEST(LinkGate, PrintableCutsLongAddresses) {
  QString shown = CLinkGate::Printable(QString(1000, 'a'));
  // A 1000-character address is shown as its first kMaxShown characters followed by "...".
  EXPECT_EQ(shown, QString(CLinkGate::kMaxShown, 'a') + "...");
  // A non-ASCII character is encoded byte by byte from UTF-8: U+202E becomes its three bytes
  // %E2%80%AE.
  EXPECT_EQ(CLinkGate::Printable(QString::fromUtf8("\u202E")), "%E2%80%AE");
}

// One row for reading $BROWSER: the variable's text and the commands expected from it. Each
// command is an argument list whose first word is the program.
struct TBrowser {
  const char* name;
  QString variable;
  QList<QStringList> commands;
  friend void PrintTo(const TBrowser& c, std::ostream* os) { *os << c.name; }
};

// The address holds "%s" itself: it is put in once and not read again.
const QString kUrl = "http://h.example/a?b=%s&c=1";

class BrowserVariable : public ::testing::TestWithParam<TBrowser> {};

TEST_P(BrowserVariable, GivesTheAddressAsOneArgument) {
  // Commands takes the variable's text and the address as arguments, so no environment is read or
  // changed here.
  EXPECT_EQ(CBrowserCommand::Commands(GetParam().variable, kUrl), GetParam().commands);
}

// An empty variable, or one of only spaces and ':', falls back to xdg-open, while each
// ':'-separated part becomes its own command. "%s" is replaced by the address, even inside a word;
// with no "%s" the address is appended as the last argument. "%%" becomes one '%', and a '%'
// before any other character stays. Quotes and backslashes group words as in a shell, but ';'
// stays a plain word, and an unclosed quote runs to the end.
INSTANTIATE_TEST_SUITE_P(
    Variables, BrowserVariable,
    ::testing::Values(TBrowser{"Unset", "", {{"xdg-open", kUrl}}},
                      TBrowser{"OnlySeparators", " : :", {{"xdg-open", kUrl}}},
                      TBrowser{"PlainProgram", "firefox", {{"firefox", kUrl}}},
                      TBrowser{
                          "Placeholder", "chromium --new-window %s --x", {{"chromium", "--new-window", kUrl, "--x"}}},
                      TBrowser{"PlaceholderInsideAWord", "browser --app=%s", {{"browser", "--app=" + kUrl}}},
                      TBrowser{"PercentSign", "browser --label=100%% %s", {{"browser", "--label=100%", kUrl}}},
                      TBrowser{"PercentOnItsOwn", "browser 50%x", {{"browser", "50%x", kUrl}}},
                      TBrowser{"List", "w3m:firefox %s", {{"w3m", kUrl}, {"firefox", kUrl}}},
                      TBrowser{"QuotedWords",
                               "'/opt/my browser/run' --profile \"a b\"",
                               {{"/opt/my browser/run", "--profile", "a b", kUrl}}},
                      TBrowser{"ShellCharactersStayWords", "browser ; touch x", {{"browser", ";", "touch", "x", kUrl}}},
                      TBrowser{"EscapesAndEmptyWords", "b\\ c \"x\\\"y\" '' \"\"", {{"b c", "x\"y", "", "", kUrl}}},
                      TBrowser{"UnclosedQuote", "browser 'a b", {{"browser", "a b", kUrl}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
