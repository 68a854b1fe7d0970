#include "forwardpage.h"

#include "privatefile.h"

std::shared_ptr<CPrivateFile> CForwardPage::Make(const QString& target) {
  return std::make_shared<CPrivateFile>(Html(target).toUtf8(), kPrefix, ".html");
}

QString CForwardPage::Html(const QString& target) {
  QString address = target.toHtmlEscaped();
  // The page is read from the disk, so no referrer would carry the address
  // on; the refresh and the link are both for browsers that ignore one way.
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\">"
         "<meta http-equiv=\"refresh\" content=\"0;url=" +
         address +
         "\"><title>Tobri</title></head>\n"
         "<body><a href=\"" +
         address + "\">Tobri</a></body></html>\n";
}
