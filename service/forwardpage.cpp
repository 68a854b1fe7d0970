#include "forwardpage.h"

#include <stdlib.h>
#include <unistd.h>

#include <QFile>
#include <QUrl>
#include <set>
#include <string>

#include "privatefolder.h"

namespace {

// Pages not yet removed; whatever is left goes when the program ends.
class CLeftPages {
 public:
  ~CLeftPages() {
    for (const std::string& path : paths) unlink(path.c_str());
  }
  std::set<std::string> paths;
};
CLeftPages g_left;

bool WriteAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

CForwardPage::CForwardPage(const QString& target) {
  std::string folder = CPrivateFolder::Runtime();
  if (folder.empty()) return;
  std::string name = folder + "/tobri-page-XXXXXX.html";
  // mkstemps makes the file 0600 and never follows or reuses a name.
  int fd = mkstemps(name.data(), 5);
  if (fd < 0) return;
  bool written = WriteAll(fd, Html(target).toUtf8());
  close(fd);
  if (!written) {
    unlink(name.c_str());
    return;
  }
  path_ = QString::fromStdString(name);
  g_left.paths.insert(name);
}

CForwardPage::~CForwardPage() {
  if (path_.isEmpty()) return;
  std::string name = path_.toStdString();
  unlink(name.c_str());
  g_left.paths.erase(name);
}

QString CForwardPage::Url() const { return path_.isEmpty() ? QString() : QUrl::fromLocalFile(path_).toString(); }

QString CForwardPage::Html(const QString& target) {
  QString address = target.toHtmlEscaped();
  // The page is read from the disk, so no referrer would carry the address
  // on; the refresh and the link are both for browsers that ignore one way.
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\">"
         "<meta http-equiv=\"refresh\" content=\"0;url=" + address + "\"><title>Tobri</title></head>\n"
         "<body><a href=\"" + address + "\">Tobri</a></body></html>\n";
}
