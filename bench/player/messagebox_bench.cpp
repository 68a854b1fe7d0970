// messagebox-bench [KILOBYTES] [TIMES]: pastes KILOBYTES (default 100) of
// text into the main window's message box, empty each time, TIMES times
// (default 20) on the offscreen platform, and prints how long one paste
// takes until the box holds what fits (the first 200 bytes) and a paste into
// the middle of a full box, which keeps nothing.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "messageeditor.h"

namespace {

// Milliseconds per paste of `text` into a box holding `before`, the cursor at `at`.
double PasteTime(CMessageEditor& editor, const QString& before, int at, const QString& text, int times) {
  QApplication::clipboard()->setText(text);
  double total = 0;
  for (int i = 0; i < times; ++i) {
    editor.Edit()->setPlainText(before);
    QTextCursor cursor = editor.Edit()->textCursor();
    cursor.setPosition(at);
    editor.Edit()->setTextCursor(cursor);
    QElapsedTimer clock;
    clock.start();
    editor.Edit()->paste();
    total += clock.nsecsElapsed() / 1e6;
  }
  return total / times;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  int kilobytes = argc > 1 ? std::atoi(argv[1]) : 100;
  int times = argc > 2 ? std::atoi(argv[2]) : 20;
  QWidget window;
  CMessageEditor editor(1011, 1012, &window);
  editor.PlaceEdit(QRect(0, 0, 300, 60));
  window.show();
  QString text =
      QString("Now on air: requests and greetings\n").repeated(kilobytes * 1024 / 35 + 1).left(kilobytes * 1024);
  double empty = PasteTime(editor, QString(), 0, text, times);
  QString emptyCount = editor.Counter()->text();
  double full = PasteTime(editor, QString(200, 'a'), 100, text, times);
  std::printf(
      "paste of %d KB, mean of %d: into an empty box %.2f ms (counter %s), into a full box %.2f ms (counter %s)\n",
      kilobytes, times, empty, qPrintable(emptyCount), full, qPrintable(editor.Counter()->text()));
  return 0;
}
