#pragma once
// Certificate authorities named by the standard variables SSL_CERT_FILE (a
// PEM file) and SSL_CERT_DIR (folders of PEM files, separated by ":"), as
// OpenSSL's own programs read them. Qt's network layer looks only at the
// system's store; these are added to it, so that a private authority (a
// company's, or the demo station's test certificate) is trusted too. The
// checks themselves stay as Qt does them.

class CTrustedCertificates {
 public:
  // Adds them to the default configuration of every later request; the
  // number of certificates added.
  static int AddFromEnvironment();
};
