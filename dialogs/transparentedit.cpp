#include "transparentedit.h"

#include <QFocusEvent>
#include <QPainter>
#include <QScrollBar>

CTransparentEdit::CTransparentEdit(int id, QWidget* parent) : QPlainTextEdit(parent), id_(id) {
  setObjectName(QString::number(id));
  setReadOnly(true);
  setTabChangesFocus(true);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The scroll bar keeps the system's look over either background.
  verticalScrollBar()->setAutoFillBackground(true);
  SetBkColor(kTransparent);
  hide();
}

// A viewport that does not fill its background is drawn over the window's
// own painting at every update, scrolling included, so the picture beneath
// stays clean without the window being asked to repaint.
void CTransparentEdit::SetBkColor(COLORREF color) {
  backColor_ = color;
  bool opaque = color != kTransparent;
  QPalette p = palette();
  p.setColor(QPalette::Base, opaque ? CSkinLayout::ToQColor(color) : QColor(Qt::transparent));
  p.setColor(QPalette::Text, Qt::black);
  setPalette(p);
  viewport()->setAutoFillBackground(opaque);
  if (QWidget* parent = parentWidget()) parent->update(geometry());
}

void CTransparentEdit::SetText(const QString& text) { setPlainText(QString(text).replace("\r\n", "\n")); }

void CTransparentEdit::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  if (focusMark_.Shows()) {
    viewport()->update();
    return;
  }
  if (QWidget* window = this->window(); window != this) window->setFocus(Qt::OtherFocusReason);
}

void CTransparentEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  viewport()->update();
}

void CTransparentEdit::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  if (!focusMark_.Shows()) return;
  QPainter painter(viewport());
  CFocusMark::Draw(painter, viewport()->rect());
}
