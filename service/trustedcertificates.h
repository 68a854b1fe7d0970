#pragma once
// Certificate authorities named by the standard variables SSL_CERT_FILE (a
// PEM file) and SSL_CERT_DIR (folders of PEM files, separated by ":"), as
// OpenSSL's own programs read them. Qt's network layer looks only at the
// system's store; these are added to it, so that a private authority (a
// company's, or the demo station's test certificate) is trusted too. The
// checks themselves stay as Qt does them.

#include <QUrl>

class CTrustedCertificates {
 public:
  // Adds them to the default configuration of every later request; the
  // number of certificates added.
  static int AddFromEnvironment();
  // Reading a bundle costs tens of milliseconds, which the start of the
  // program should not pay for pages it may never open over https: this
  // adds them once, before the first https request of the process.
  static void BeforeRequest(const QUrl& url);
};
