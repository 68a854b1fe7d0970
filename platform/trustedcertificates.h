#pragma once
// Certificate authorities named by the standard variables SSL_CERT_FILE (a
// PEM file) and SSL_CERT_DIR (folders of PEM files, separated by ":"), as
// OpenSSL's own programs read them. libcurl reads neither: it looks only at
// the system's store (its built-in bundle and folder). These are trusted
// beside the system's, so that a private authority (a company's, or the demo
// station's test certificate) is trusted too. The checks themselves stay as
// libcurl does them.

#include <memory>
#include <string>

class CTrustedCertificates {
 public:
  // The PEM text to verify peers against: the certificates of
  // `systemBundle` (a file), then those the variables name; null when they
  // name none, and the system's store alone serves. Read again only when the
  // variables change, and only by requests that may meet TLS.
  static std::shared_ptr<const std::string> Bundle(const std::string& systemBundle);
  // The certificates of one PEM text, each from its BEGIN line to its END
  // line: private keys and any other text are left out.
  static std::string Certificates(const std::string& pem);
};
