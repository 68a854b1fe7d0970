#include "codepage.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Runs iconv over `in`; on an invalid or unconvertible sequence it emits
// `replacement` and skips one input byte (or, encoding, one UTF-8 character),
// and clears `*whole` when given.
QByteArray Convert(const char* to, const char* from, const QByteArray& in, const QByteArray& replacement,
                   bool skipUtf8Character, bool* whole = nullptr) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (whole) *whole = false;
    return {};
  }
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
    if (whole) *whole = false;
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

bool CCodePage::CanEncode(const QString& text) const {
  bool whole = true;
  Convert(name_.c_str(), "UTF-8", text.toUtf8(), "?", true, &whole);
  return whole;
}

bool CCodePage::Known(const std::string& name) {
  iconv_t cd = iconv_open(name.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}
