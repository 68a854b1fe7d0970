/*
 * Writes the given bytes into a freshly named file in the private runtime folder and keeps its
 * path twice: in the object, which unlinks it on Remove or destruction, and in a process-wide set
 * whose destructor unlinks any path still listed when static objects are destroyed at exit. Any
 * failed step leaves path_ empty, so Path and Url give empty strings and Remove does nothing.
 */
#include "privatefile.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <QUrl>
#include <set>
#include <string>

#include "privatefolder.h"

namespace {

// Files not yet removed; whatever is left goes when the program ends.
class CLeftFiles {
 public:
  ~CLeftFiles() {
    for (const std::string& path : paths) unlink(path.c_str());
  }
  std::set<std::string> paths;
};
CLeftFiles g_left;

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

CPrivateFile::CPrivateFile(const QByteArray& bytes, const char* prefix, const char* suffix) {
  std::string folder = CPrivateFolder::Runtime();
  if (folder.empty()) return;
  std::string name = folder + "/" + prefix + "XXXXXX" + suffix;
  // mkstemps makes the file 0600 and never follows or reuses a name.
  int fd = mkstemps(name.data(), static_cast<int>(strlen(suffix)));
  if (fd < 0) return;
  bool written = WriteAll(fd, bytes);
  close(fd);
  // A partly written file is unlinked rather than handed out.
  if (!written) {
    unlink(name.c_str());
    return;
  }
  path_ = QString::fromStdString(name);
  g_left.paths.insert(name);
}

CPrivateFile::~CPrivateFile() { Remove(); }

void CPrivateFile::Remove() {
  if (path_.isEmpty()) return;
  std::string name = path_.toStdString();
  unlink(name.c_str());
  g_left.paths.erase(name);
  path_.clear();
}

QString CPrivateFile::Url() const { return path_.isEmpty() ? QString() : QUrl::fromLocalFile(path_).toString(); }
