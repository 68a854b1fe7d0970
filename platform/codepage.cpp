#include "codepage.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Runs iconv over `in`; on an invalid or unconvertible sequence it emits
// `replacement` and skips one input byte (or, encoding, one UTF-8 character).
QByteArray Convert(const char* to, const char* from, const QByteArray& in, const QByteArray& replacement,
                   bool skipUtf8Character) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QByteArray out;
  out.reserve(in.size() * 2 + 8);
  char* src = const_cast<char*>(in.constData());
  size_t left = static_cast<size_t>(in.size());
  char buffer[1024];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, dst - buffer);
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    out.append(replacement);
    size_t skip = 1;
    if (skipUtf8Character)
      while (skip < left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
    src += skip;
    left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

CCodePage::CCodePage(std::string name) : name_(std::move(name)) {}

QString CCodePage::ToUnicode(const QByteArray& bytes) const {
  return QString::fromUtf8(Convert("UTF-8", name_.c_str(), bytes, "\xEF\xBF\xBD", false));
}

QByteArray CCodePage::FromUnicode(const QString& text) const {
  return Convert(name_.c_str(), "UTF-8", text.toUtf8(), "?", true);
}
