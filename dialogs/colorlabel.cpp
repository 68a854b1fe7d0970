#include "colorlabel.h"

CColorLabel::CColorLabel(int id, QWidget* parent) : QLabel(parent), id_(id) {
  setObjectName(QString::number(id));
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetBkColor(kTransparent);
  hide();
}

void CColorLabel::SetText(const QString& text, int height, int weight, bool underline, const QString& face,
                          COLORREF textColor) {
  QFont font(face);
  font.setPixelSize(height);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setUnderline(underline);
  font.setItalic(false);
  font.setStyleHint(QFont::SansSerif);  // the "swiss" family of the old font request
  setFont(font);
  textColor_ = textColor;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, CSkinLayout::ToQColor(textColor));
  setPalette(p);
  // The old texts break lines with CR LF; a lone CR would show as a glyph.
  setText(QString(text).replace("\r\n", "\n"));
}

void CColorLabel::SetBkColor(COLORREF color) {
  backColor_ = color;
  bool opaque = color != kTransparent;
  QPalette p = palette();
  if (opaque) p.setColor(QPalette::Window, CSkinLayout::ToQColor(color));
  setPalette(p);
  setAutoFillBackground(opaque);
  update();
}

void CColorLabel::Refresh() {
  if (QWidget* parent = parentWidget()) parent->update(geometry().adjusted(2, 2, -2, -2));
}
