#include "postpage.h"

#include <QList>
#include <QString>
#include <memory>

#include "browserhandoff.h"
#include "forwardpage.h"
#include "linkgate.h"
#include "privatefile.h"

namespace {

QByteArray FormDecode(QByteArray text) { return QByteArray::fromPercentEncoding(text.replace('+', ' ')); }

// The page is in windows-1252, whose 256 characters are the 256 byte values
// both ways, so the browser posts each value's bytes as they were, whatever
// code page they are in. Escaping works on those characters alike.
QByteArray Escaped(const QByteArray& bytes) { return QString::fromLatin1(bytes).toHtmlEscaped().toLatin1(); }

}  // namespace

QByteArray CPostPage::Html(const std::string& action, const std::string& body) {
  QByteArray fields;
  for (const QByteArray& pair : QByteArray::fromStdString(body).split('&')) {
    if (pair.isEmpty()) continue;
    qsizetype eq = pair.indexOf('=');
    QByteArray name = eq < 0 ? pair : pair.left(eq), value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
    fields += "<input type=\"hidden\" name=\"" + Escaped(FormDecode(name)) + "\" value=\"" +
              Escaped(FormDecode(value)) + "\">\n";
  }
  return "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\"><meta name=\"referrer\" content=\"no-referrer\">"
         "<title>Tobri</title></head>\n<body onload=\"document.forms[0].submit()\">\n"
         "<form method=\"post\" enctype=\"application/x-www-form-urlencoded\" action=\"" +
         Escaped(QByteArray::fromStdString(action)) + "\">\n" + fields +
         "<noscript><input type=\"submit\" value=\"Tobri\"></noscript>\n</form></body></html>\n";
}

bool CPostPage::Open(const std::string& action, const std::string& body) {
  // A script address would run in the page with the member's identity.
  if (!CLinkGate::Admit(QString::fromStdString(action), "post the character's form in the browser")) return false;
  auto page = std::make_shared<CPrivateFile>(Html(action, body), CForwardPage::kPrefix, ".html");
  return CBrowserHandOff::OpenPrivatePage(page);
}
