#include "messageeditor.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "serviceconfig.h"
#include "stringtable.h"

namespace {
void SetBackground(QWidget* widget, const QColor& color) {
  QPalette p = widget->palette();
  p.setColor(QPalette::Base, color);
  widget->setPalette(p);
}
}  // namespace

CMessageEditor::CMessageEditor(int editId, int counterId, QWidget* parent)
    : QObject(parent),
      edit_(new QPlainTextEdit(parent)),
      counter_(new QLineEdit(parent)),
      codePage_(CServiceConfig::Current().codePage) {
  edit_->setObjectName(QString::number(editId));
  counter_->setObjectName(QString::number(counterId));
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setTabChangesFocus(true);
  counter_->setFrame(false);
  counter_->setReadOnly(true);
  counter_->setFocusPolicy(Qt::NoFocus);
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit_->hide();
  counter_->hide();
  edit_->installEventFilter(this);
  connect(edit_, &QPlainTextEdit::textChanged, this, &CMessageEditor::OnTextChanged);
}

QString CMessageEditor::Prompt() { return LoadResString(117); }

void CMessageEditor::PlaceEdit(const QRect& rect) {
  edit_->setVisible(!rect.isNull());
  if (rect.isNull()) return;
  edit_->setGeometry(rect);
  edit_->setPlainText(Prompt());
}

void CMessageEditor::PlaceCounter(const QRect& rect) {
  counter_->setVisible(!rect.isNull());
  if (rect.isNull()) return;
  counter_->setGeometry(rect);
  SetCount(0);
}

void CMessageEditor::SetEditColor(const QColor& color) { SetBackground(edit_, color); }
void CMessageEditor::SetCounterColor(const QColor& color) { SetBackground(counter_, color); }

QString CMessageEditor::Text() const { return edit_->toPlainText(); }

bool CMessageEditor::IsEmptyOrPrompt() const {
  QString text = Text();
  return text.isEmpty() || text.compare(Prompt(), Qt::CaseInsensitive) == 0;
}

void CMessageEditor::Clear() {
  edit_->clear();
  SetCount(0);
}

void CMessageEditor::SetCount(int bytes) { counter_->setText(QString("%1/%2").arg(bytes).arg(kMaxBytes)); }

bool CMessageEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::FocusIn && Text() == Prompt()) Clear();
  return QObject::eventFilter(watched, event);
}

// Typing past the limit is taken back at once, as an edit box with a text
// limit would refuse it; the limit counts bytes, not characters.
void CMessageEditor::OnTextChanged() {
  if (trimming_) return;
  QString text = Text();
  int bytes = codePage_.ByteLength(text);
  if (bytes > kMaxBytes) {
    trimming_ = true;
    while (!text.isEmpty() && codePage_.ByteLength(text) > kMaxBytes) text.chop(1);
    edit_->setPlainText(text);
    edit_->moveCursor(QTextCursor::End);
    trimming_ = false;
    bytes = codePage_.ByteLength(text);
  }
  if (text != Prompt()) SetCount(bytes);
}
