#include "trustedcertificates.h"

#include <QSslConfiguration>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr char kBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kEnd[] = "-----END CERTIFICATE-----";
// A PEM file larger than this is no certificate file; reading it whole
// would only cost memory.
constexpr std::uintmax_t kMaxFileBytes = 16 << 20;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ReadFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxFileBytes) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of the folders, as OpenSSL's own programs take them (not only
// the hashed names c_rehash makes).
std::string FolderCertificates(const std::string& folders) {
  std::string found;
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    if (folder.empty()) continue;
    std::error_code ec;
    for (fs::directory_iterator file(folder, ec), end; !ec && file != end; file.increment(ec))
      found += CTrustedCertificates::Certificates(ReadFile(file->path()));
  }
  return found;
}

}  // namespace

std::string CTrustedCertificates::Certificates(const std::string& pem) {
  std::string found;
  for (size_t at = pem.find(kBegin); at != std::string::npos; at = pem.find(kBegin, at)) {
    size_t end = pem.find(kEnd, at);
    if (end == std::string::npos) break;
    end += sizeof kEnd - 1;
    found.append(pem, at, end - at).append("\n");
    at = end;
  }
  return found;
}

QList<QSslCertificate> CTrustedCertificates::Authorities() {
  static std::string namedFile, namedFolders;
  static QList<QSslCertificate> authorities;
  static bool read = false;
  const std::string file = Variable("SSL_CERT_FILE"), folders = Variable("SSL_CERT_DIR");
  if (read && file == namedFile && folders == namedFolders) return authorities;
  read = true;
  namedFile = file;
  namedFolders = folders;
  const std::string named = Certificates(ReadFile(file)) + FolderCertificates(folders);
  const QList<QSslCertificate> extra = QSslCertificate::fromData(QByteArray::fromStdString(named), QSsl::Pem);
  // Naming authorities of one's own replaces Qt's loading of the system's
  // store as it goes: the system's are listed with them.
  authorities = extra.isEmpty() ? extra : QSslConfiguration::systemCaCertificates() + extra;
  return authorities;
}
