#include "messageeditor.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>
#include <algorithm>

#include "serviceconfig.h"
#include "stringids.h"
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
      codePage_(TServiceConfig::Current().codePage) {
  edit_->setObjectName(QString::number(editId));
  counter_->setObjectName(QString::number(counterId));
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setTabChangesFocus(true);
  edit_->setAccessibleName(LoadResString(str::kMessage));
  counter_->setAccessibleName(LoadResString(str::kMessageLength));
  counter_->setFrame(false);
  counter_->setReadOnly(true);
  counter_->setFocusPolicy(Qt::NoFocus);
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit_->hide();
  counter_->hide();
  edit_->installEventFilter(this);
  connect(edit_->document(), &QTextDocument::contentsChange, this, &CMessageEditor::OnContentsChange);
  connect(edit_, &QPlainTextEdit::textChanged, this, &CMessageEditor::OnTextChanged);
}

QString CMessageEditor::Prompt() { return LoadResString(str::kMessagePrompt); }

void CMessageEditor::PlaceEdit(const QRect& rect) {
  edit_->setVisible(!rect.isNull());
  if (rect.isNull()) return;
  edit_->setGeometry(rect);
  FitFontToPrompt();
  edit_->setPlainText(Prompt());
}

// A skin draws the box for one line of text: the prompt, the longest text
// the box shows by itself, would wrap and lose its second line at the
// window's font. The box takes the largest size, not above the window's
// font, at which the whole prompt shows.
void CMessageEditor::FitFontToPrompt() {
  QFont font = edit_->parentWidget()->font();
  int margin = qCeil(edit_->document()->documentMargin());
  // The cursor takes a pixel at the end of a line.
  QRect room = edit_->contentsRect().adjusted(margin, margin, -margin - edit_->cursorWidth(), -margin);
  auto fits = [&] {
    return QFontMetrics(font).boundingRect(room, Qt::TextWordWrap, Prompt()).height() <= room.height();
  };
  for (qreal size = font.pointSizeF(); !fits() && size > kSmallestPointSize;) {
    size = std::max(kSmallestPointSize, size - kPointSizeStep);
    font.setPointSizeF(size);
  }
  edit_->setFont(font);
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

// Screen readers hear the count with the box, as its description.
void CMessageEditor::SetCount(int bytes) {
  const QString count = QString("%1/%2").arg(bytes).arg(kMaxBytes);
  counter_->setText(count);
  edit_->setAccessibleDescription(count);
}

bool CMessageEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn && Text() == Prompt()) Clear();
  // The main window takes Enter and Escape before any of its controls: a
  // message is one piece of text, sent with the send button.
  if (event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
  }
  return QObject::eventFilter(watched, event);
}

// The document reports where a change went in before the box reports that
// its text changed; the document must not be edited from inside the report.
void CMessageEditor::OnContentsChange(int position, int, int added) {
  if (trimming_) return;
  insertedAt_ = position;
  inserted_ = added;
}

void CMessageEditor::OnTextChanged() {
  if (trimming_) return;
  KeepWhatFits();
  inserted_ = 0;
  QString text = Text();
  if (text != Prompt()) SetCount(codePage_.ByteLength(text));
}

// Of the text that just went in, the start that fits beside the rest stays;
// the cursor stays right after it. The cut joins the user's own edit, so one
// undo takes back both.
void CMessageEditor::KeepWhatFits() {
  QTextDocument* document = edit_->document();
  // A whole new text is reported with the document's closing paragraph mark.
  int end = std::min(insertedAt_ + inserted_, document->characterCount() - 1);
  int start = std::min(insertedAt_, end);
  QString text = Text();
  QString rest = text.left(start) + text.mid(end);
  int room = std::max(0, kMaxBytes - codePage_.ByteLength(rest));
  int keep = codePage_.FittingLength(text.mid(start, end - start), room);
  if (start + keep == end) return;
  trimming_ = true;
  QTextCursor cut(document);
  cut.joinPreviousEditBlock();
  cut.setPosition(start + keep);
  cut.setPosition(end, QTextCursor::KeepAnchor);
  cut.removeSelectedText();
  cut.endEditBlock();
  trimming_ = false;
}
