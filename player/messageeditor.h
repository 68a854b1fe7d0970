#pragma once
// The main window's message box and its byte counter: at most 200 bytes in
// the broadcaster's code page (100 Korean characters), the counter showing
// "%d/200", and a prompt that goes away when the box gets the focus. What
// would pass the limit is refused where it goes in: typed, pasted, dropped or
// composed text goes in as far as it fits, and the text already there stays.
// Enter and Escape never reach the text.

#include <QObject>
#include <QString>

#include "codepage.h"

class QPlainTextEdit;
class QLineEdit;
class QWidget;

class CMessageEditor : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxBytes = 200;
  // The box's font may shrink this far to show the whole prompt.
  static constexpr qreal kSmallestPointSize = 6;
  static constexpr qreal kPointSizeStep = 0.5;

  CMessageEditor(int editId, int counterId, QWidget* parent);

  QPlainTextEdit* Edit() const { return edit_; }
  QLineEdit* Counter() const { return counter_; }

  // Places the box (and shows it) with the prompt as its text; a null
  // rectangle hides it. The same for the counter, which reads "0/200".
  void PlaceEdit(const QRect& rect);
  void PlaceCounter(const QRect& rect);
  void SetEditColor(const QColor& color);
  void SetCounterColor(const QColor& color);

  QString Text() const;
  bool IsEmptyOrPrompt() const;
  void Clear();
  static QString Prompt();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitFontToPrompt();
  void OnContentsChange(int position, int removed, int added);
  void OnTextChanged();
  void KeepWhatFits();
  void SetCount(int bytes);

  QPlainTextEdit* edit_;
  QLineEdit* counter_;
  CCodePage codePage_;
  bool trimming_ = false;
  // The text that went in with the last change: where, and how long.
  int insertedAt_ = 0, inserted_ = 0;
};
