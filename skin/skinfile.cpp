#include "skinfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRegular(const struct stat& st) { return S_ISREG(st.st_mode); }

}  // namespace

CSkinFile::CSkinFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // A pipe or a device is never opened at all: even a non-blocking open of
  // some devices does something.
  if (name.isEmpty() || stat(name.constData(), &st) != 0 || !IsRegular(st)) return;
  int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (fstat(fd, &st) != 0 || !IsRegular(st) || !file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    ::close(fd);
}

bool CSkinFile::ReadAll(const QString& path, qint64 limit, std::string* bytes) {
  CSkinFile file(path);
  if (!file.IsOpen() || file.Size() > limit) return false;
  std::string read(static_cast<size_t>(file.Size()), '\0');
  if (file.Device()->read(read.data(), file.Size()) != file.Size()) return false;
  *bytes = std::move(read);
  return true;
}
