#pragma once
// Files a hostile skin may hold, made by the tests themselves: named pipes
// that nobody writes into, bitmaps whose headers promise more pixels than
// the file holds, and a writer that comes to a pipe late, so that code which
// waits on a pipe comes back (late) instead of hanging the test for good.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace tobri::test {

inline bool MakePipe(const std::filesystem::path& path) { return mkfifo(path.c_str(), 0600) == 0; }

inline std::string BmpBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The BMP of `image` with its last `cut` bytes missing.
inline void WriteCutBmp(const std::filesystem::path& path, const QImage& image, size_t cut) {
  std::string bytes = BmpBytes(image);
  WriteBytes(path, bytes.substr(0, bytes.size() - std::min(cut, bytes.size())));
}

// A 24-bit BMP header that declares width x height, followed by four bytes
// of pixels.
inline void WriteHollowBmp(const std::filesystem::path& path, int width, int height) {
  std::string bytes = BmpBytes(QImage(1, 1, QImage::Format_RGB888));
  qToLittleEndian<qint32>(width, bytes.data() + 18);
  qToLittleEndian<qint32>(height, bytes.data() + 22);
  WriteBytes(path, bytes.substr(0, 54) + std::string(4, '\x7f'));
}

// Opens `pipe` for writing after `delay` and closes it at once: a reader
// that waited for a writer goes on then. Wrote() says whether that happened.
class CLatePipeWriter {
 public:
  CLatePipeWriter(std::filesystem::path pipe, std::chrono::milliseconds delay)
      : thread_([this, pipe, delay] {
          auto until = std::chrono::steady_clock::now() + delay;
          while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (stop_) return;
          int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
          wrote_ = fd >= 0;
          if (fd >= 0) ::close(fd);
        }) {}
  ~CLatePipeWriter() {
    stop_ = true;
    thread_.join();
  }
  bool Wrote() const { return wrote_; }

 private:
  std::atomic<bool> stop_{false}, wrote_{false};
  std::thread thread_;
};

}  // namespace tobri::test
