#pragma once
// Certificate authorities named by the standard variables SSL_CERT_FILE (a
// PEM file) and SSL_CERT_DIR (folders of PEM files, separated by ":"), as
// OpenSSL's own programs read them. They are trusted beside the system's,
// so that a private authority (a company's, or the demo station's test
// certificate) is trusted too. The checks themselves stay as Qt's TLS
// backend does them.

#include <QList>
#include <QSslCertificate>
#include <string>

class CTrustedCertificates {
 public:
  // The authorities to verify peers against: the system's, then those the
  // variables name; empty when they name none, and the system's store
  // alone serves (Qt loads it as it needs it). Read again only when the
  // variables change, and only by requests that meet TLS.
  static QList<QSslCertificate> Authorities();
  // The certificates of one PEM text, each from its BEGIN line to its END
  // line: private keys and any other text are left out.
  static std::string Certificates(const std::string& pem);
};
