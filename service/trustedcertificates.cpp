/*
 * PEM certificates named by SSL_CERT_FILE and by each SSL_CERT_DIR folder are loaded and added to
 * Qt's default SSL configuration, which later requests start from.
 */
#include "trustedcertificates.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>

int CTrustedCertificates::AddFromEnvironment() {
  QList<QSslCertificate> found;
  QString file = qEnvironmentVariable("SSL_CERT_FILE");
  if (!file.isEmpty()) found += QSslCertificate::fromPath(file, QSsl::Pem);
  for (const QString& folder : qEnvironmentVariable("SSL_CERT_DIR").split(':', Qt::SkipEmptyParts))
    found += QSslCertificate::fromPath(folder + "/*", QSsl::Pem, QSslCertificate::PatternSyntax::Wildcard);
  if (found.isEmpty()) return 0;
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.addCaCertificates(found);
  QSslConfiguration::setDefaultConfiguration(config);
  return static_cast<int>(found.size());
}

void CTrustedCertificates::BeforeRequest(const QUrl& url) {
  static bool added = false;
  if (added || url.scheme() != "https") return;
  // The flag is set before loading and only for https, so the variables are read at most once per
  // process, even when they yield no certificate.
  added = true;
  AddFromEnvironment();
}
