// The main window's message box on the offscreen platform: what typing,
// pasting and the keys the window keeps for itself do to its text, its
// cursor and its byte counter.
#include "messageeditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "qtapp.h"
#include "skinlayout.h"
#include "stringtable.h"

namespace {

// Every case counts one of these as two bytes, so a third one after A(195) plus two would make 201
// bytes and is refused.
const QChar kHangul(0xAC00);  // two bytes in the broadcaster's code page

// Each 'a' counts as one byte in the cases below, so A(198) leaves room for exactly two more
// one-byte characters.
QString A(int count) { return QString(count, 'a'); }

enum class EAct { kType, kPaste, kKeys };

// One row of the edit table: the text and selection before, one action, and the text and cursor
// expected after. PrintTo makes the test runner print the case name instead of the struct's raw
// bytes.
struct TEditCase {
  friend void PrintTo(const TEditCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  QString before;
  int cursor;
  int selectTo;  // -1: nothing selected
  EAct act;
  QString input;  // typed or pasted
  // Only read for EAct::kKeys; each value is cast to Qt::Key and clicked in order.
  std::vector<int> keys;
  QString after;
  int cursorAfter;
};

// Each case gets a fresh shown window holding the editor, with the edit box focused before any
// event is sent.
class MessageEditor : public ::testing::TestWithParam<TEditCase> {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  void SetUp() override {
    window_.resize(400, 200);
    editor_.PlaceEdit(QRect(10, 10, 300, 60));
    editor_.PlaceCounter(QRect(10, 80, 60, 16));
    window_.show();
    Edit()->setFocus();
  }
  QPlainTextEdit* Edit() const { return editor_.Edit(); }

  // As a keyboard sends them: one key press with its text per character.
  void Type(const QString& text) {
    // One press event per character, so each character is checked against the limit on its own.
    // That is why typing "xyz" into A(198) keeps "xy" and drops "z".
    for (QChar c : text) {
      // Key code 0 with the character as the event's text, so the editor sees plain text and not a
      // known key.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(Edit(), &press);
    }
  }
  void Paste(const QString& text) {
    // Goes through the clipboard and Ctrl+V so the edit's own paste path runs. The clipboard is
    // shared, and each paste replaces what the last one left.
    QApplication::clipboard()->setText(text);
    QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
  }
  void Prepare(const QString& text, int cursor, int selectTo) {
    // setPlainText also clears the undo history, so a later undo cannot reach back past this text.
    Edit()->setPlainText(text);
    QTextCursor at = Edit()->textCursor();
    at.setPosition(cursor);
    // KeepAnchor selects from cursor to selectTo; for example 20 and 30 select ten characters,
    // which a paste then replaces.
    if (selectTo >= 0) at.setPosition(selectTo, QTextCursor::KeepAnchor);
    Edit()->setTextCursor(at);
  }

  QWidget window_;
  // Declared after window_, so the window exists when the editor is built with it as parent, and
  // the editor is destroyed first.
  CMessageEditor editor_{1011, 1012, &window_};
};

TEST_P(MessageEditor, RefusesWhatWouldPassTwoHundredBytesWhereItGoesIn) {
  const TEditCase& c = GetParam();
  Prepare(c.before, c.cursor, c.selectTo);
  switch (c.act) {
    case EAct::kType: Type(c.input); break;
    case EAct::kPaste: Paste(c.input); break;
    case EAct::kKeys:
      for (int key : c.keys) QTest::keyClick(Edit(), static_cast<Qt::Key>(key));
      break;
  }
  EXPECT_EQ(Edit()->toPlainText(), c.after);
  EXPECT_EQ(Edit()->textCursor().position(), c.cursorAfter) << "the cursor stays where the user was";
  CCodePage codePage;
  // The counter must match the bytes of the expected text; for example A(195) plus two Korean
  // characters is 195 + 4 = 199, shown as "199/200".
  EXPECT_EQ(editor_.Counter()->text(), QString("%1/200").arg(codePage.ByteLength(c.after)));
}

// Traces: 190 bytes leave 10, so only "0123456789" goes in at 100 and the cursor ends at 110. Each
// news line is 13 bytes, so 200 bytes are 15 lines and 5 characters, taken from 16 lines cut to
// 200. In the code page case, "a" and "b" are typed and the middle character is refused, giving
// "heabllo" with the cursor at 4.
INSTANTIATE_TEST_SUITE_P(
    Edits, MessageEditor,
    ::testing::Values(
        TEditCase{"TypingInTheMiddleOfAFullBox",
                  A(100) + "b" + A(99),
                  40,
                  -1,
                  EAct::kType,
                  "xyz",
                  {},
                  A(100) + "b" + A(99),
                  40},
        TEditCase{"TypingInTheMiddleTakesWhatFits", A(198), 10, -1, EAct::kType, "xyz", {}, A(10) + "xy" + A(188), 12},
        TEditCase{"AKoreanCharacterDoesNotFitInOneByte", A(199), 5, -1, EAct::kType, QString(kHangul), {}, A(199), 5},
        TEditCase{"PastingInTheMiddleKeepsTheEnd",
                  A(190),
                  100,
                  -1,
                  EAct::kPaste,
                  "0123456789ABCDEF",
                  {},
                  A(100) + "0123456789" + A(90),
                  110},
        TEditCase{
            "PastingOverASelectionFreesItsRoom", A(200), 20, 30, EAct::kPaste, "xyz", {}, A(20) + "xyz" + A(170), 23},
        TEditCase{"PastingKoreanTakesWholeCharacters",
                  A(195),
                  195,
                  -1,
                  EAct::kPaste,
                  QString(10, kHangul),
                  {},
                  A(195) + QString(2, kHangul),
                  197},
        TEditCase{"PastingAHundredKilobytesTakesTheFirstTwoHundredBytes",
                  "",
                  0,
                  -1,
                  EAct::kPaste,
                  QString("line of news\n").repeated(8000),
                  {},
                  QString("line of news\n").repeated(16).left(200),
                  200},
        TEditCase{"WhatTheCodePageLacksIsRefusedWhereItIsTyped",
                  "hello",
                  2,
                  -1,
                  EAct::kType,
                  QString::fromUtf8("a\u0e01b"),
                  {},
                  "heabllo",
                  4},
        TEditCase{"APasteStopsBeforeWhatTheCodePageLacks",
                  "hello",
                  5,
                  -1,
                  EAct::kPaste,
                  QString::fromUtf8(" 한글😀 more"),
                  {},
                  QString::fromUtf8("hello 한글"),
                  8},
        TEditCase{"EnterAndEscapeNeverReachTheText",
                  "hello",
                  2,
                  -1,
                  EAct::kKeys,
                  "",
                  {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape},
                  "hello",
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

// The cut belongs to the paste: one undo brings back the text as it was.
TEST_F(MessageEditor, OneUndoTakesBackATrimmedPaste) {
  // 150 bytes leave room for 50, so the 500 z's are cut to 50 at position 70, leaving the last 80
  // 'a's after them.
  Prepare(A(150), 70, -1);
  Paste(QString(500, 'z'));
  ASSERT_EQ(Edit()->toPlainText(), A(70) + QString(50, 'z') + A(80));
  // Only one undo step is available here, because Prepare's setPlainText cleared the earlier
  // history.
  QTest::keyClick(Edit(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Edit()->toPlainText(), A(150));
  EXPECT_EQ(editor_.Counter()->text(), "150/200");
}

struct TPromptCase {
  // Prints the skin and the language's name, so each case is told apart in the test output.
  friend void PrintTo(const TPromptCase& c, std::ostream* os) {
    *os << c.skin << " " << QLocale::languageToString(c.language).toStdString();
  }
  const char* skin;
  QLocale::Language language;
};

class PromptInTheSkinsBox : public ::testing::TestWithParam<TPromptCase> {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  // Puts the default locale back after each case, so a Korean case does not carry over into later
  // tests.
  void TearDown() override { QLocale::setDefault(QLocale(QLocale::English)); }
};

// As the box lays the prompt out on the screen: every line of it within the box.
TEST_P(PromptInTheSkinsBox, ShowsWholeWithoutACutLine) {
  // Set before the editor is made, so the editor is built under this language.
  QLocale::setDefault(QLocale(GetParam().language));
  std::string layout =
      ReadFile(std::filesystem::path(std::getenv("TOBRI_BIN_DIR")) / "Skins" / GetParam().skin / "skininfo.ini");
  int v[4];
  // Fills four values from the skin's MAIN_EDIT entry; they are used as x, y, width and height of
  // the box.
  ASSERT_TRUE(CSkinLayout::GetKeyValues(layout, "[MAIN_EDIT]", v, 4));
  QWidget window;
  window.resize(600, 400);
  // Another control takes the focus first, so the box keeps its prompt.
  QLineEdit first(&window);
  CMessageEditor editor(1011, 1012, &window);
  editor.PlaceEdit(QRect(v[0], v[1], v[2], v[3]));
  window.show();
  // Lets the show and the focus take effect before the box's text and layout are read.
  QCoreApplication::processEvents();
  QPlainTextEdit* edit = editor.Edit();
  ASSERT_EQ(edit->toPlainText(), LoadResString(117));
  QTextBlock prompt = edit->document()->firstBlock();
  // The first block's bounding rect covers all of its wrapped lines, so this is the full height of
  // the prompt.
  qreal height = edit->document()->documentLayout()->blockBoundingRect(prompt).height();
  ASSERT_GT(prompt.layout()->lineCount(), 0);
  // Adds the document margin at the top and the bottom. For example, a 40-pixel prompt with a
  // 4-pixel margin needs a viewport at least 48 pixels high.
  EXPECT_LE(2 * edit->document()->documentMargin() + height, edit->viewport()->height())
      << prompt.layout()->lineCount() << " lines at " << edit->font().pointSizeF() << " points";
  // The font may be made smaller so the prompt fits, but it must not go below the editor's stated
  // floor.
  EXPECT_GE(edit->font().pointSizeF(), CMessageEditor::kSmallestPointSize);
}

INSTANTIATE_TEST_SUITE_P(ShippedSkins, PromptInTheSkinsBox,
                         ::testing::Values(TPromptCase{"Tobri2", QLocale::English},
                                           TPromptCase{"Tobri2", QLocale::Korean},
                                           TPromptCase{"Radiola", QLocale::English},
                                           TPromptCase{"Radiola", QLocale::Korean}));

}  // namespace
