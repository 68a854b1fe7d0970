#include "codepage.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One conversion descriptor, opened once for a whole text.
class CConverter {
 public:
  CConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~CConverter() {
    if (Valid()) iconv_close(cd_);
  }
  CConverter(const CConverter&) = delete;
  CConverter& operator=(const CConverter&) = delete;
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Clears `*whole` when a sequence could not be converted.
  QByteArray Convert(const QByteArray& in, const QByteArray& replacement, bool skipUtf8Character,
                     bool* whole = nullptr) const;

 private:
  iconv_t cd_;
};

// Runs iconv over `in`; on an invalid or unconvertible sequence it emits
// `replacement` and skips one input byte (or, encoding, one UTF-8 character).
QByteArray CConverter::Convert(const QByteArray& in, const QByteArray& replacement, bool skipUtf8Character,
                               bool* whole) const {
  QByteArray out;
  out.reserve(in.size() * 2 + 8);
  char* src = const_cast<char*>(in.constData());
  size_t left = static_cast<size_t>(in.size());
  char buffer[1024];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t rc = iconv(cd_, &src, &left, &dst, &room);
    out.append(buffer, dst - buffer);
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    out.append(replacement);
    if (whole) *whole = false;
    // glibc's CP949 can report a bad sequence after consuming the last byte.
    if (left == 0) break;
    size_t skip = 1;
    if (skipUtf8Character)
      while (skip < left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
    src += skip;
    left -= skip;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

QByteArray Convert(const char* to, const char* from, const QByteArray& in, const QByteArray& replacement,
                   bool skipUtf8Character) {
  CConverter converter(to, from);
  return converter.Valid() ? converter.Convert(in, replacement, skipUtf8Character) : QByteArray();
}

}  // namespace

CCodePage::CCodePage(std::string name) : name_(std::move(name)) {}

QString CCodePage::ToUnicode(const QByteArray& bytes) const {
  return QString::fromUtf8(Convert("UTF-8", name_.c_str(), bytes, "\xEF\xBF\xBD", false));
}

QByteArray CCodePage::FromUnicode(const QString& text) const {
  return Convert(name_.c_str(), "UTF-8", text.toUtf8(), "?", true);
}

int CCodePage::FittingLength(const QString& text, int maxBytes) const {
  CConverter converter(name_.c_str(), "UTF-8");
  if (!converter.Valid()) return 0;
  int length = 0, bytes = 0;
  while (length < text.size()) {
    // One character: a surrogate pair stays whole.
    int units = text.at(length).isHighSurrogate() && length + 1 < text.size() ? 2 : 1;
    bool held = true;
    bytes += static_cast<int>(converter.Convert(text.mid(length, units).toUtf8(), "?", true, &held).size());
    if (!held || bytes > maxBytes) break;
    length += units;
  }
  return length;
}

bool CCodePage::CanEncode(const QString& text) const {
  CConverter converter(name_.c_str(), "UTF-8");
  bool whole = converter.Valid();
  if (whole) converter.Convert(text.toUtf8(), "?", true, &whole);
  return whole;
}

bool CCodePage::Known(const std::string& name) { return CConverter(name.c_str(), "UTF-8").Valid(); }
