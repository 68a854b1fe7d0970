// The update check of the log-in: a newer version on the service host is
// downloaded and, when the user agrees, its installer is started.
#include "updatecheck.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageBox>
#include <QProcess>

#include "activitylog.h"
#include "codepage.h"
#include "downloader.h"
#include "downloadfolder.h"
#include "globals.h"
#include "linkgate.h"
#include "numberreader.h"
#include "programmeinfo.h"
#include "serviceconfig.h"
#include "stringids.h"
#include "stringtable.h"

namespace {

constexpr qint64 kMaxInfoBytes = 64 << 10;
constexpr qint64 kMaxInstallerBytes = 256 << 20;
constexpr int kInstallerTimeoutMs = 10 * 60 * 1000;
// A server that stops sending holds the log-in up no longer than this.
constexpr int kStallMs = 15 * 1000;

// Versions compare by place, every character a decimal place: "2.02" reads
// 2002 against the program's 2001, so both must be written the same way.
int VersionNumber(const std::string& text) {
  int value = 0;
  StringToInt(text, &value);
  return value;
}

bool Download(const std::string& url, const QString& path, const CDownloader::TLimits& limits) {
  QFile::remove(path);
  return CDownloader::Download(QString::fromStdString(url), path, limits);
}

QByteArray Digest(const QString& path) {
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return {};
  return hash.result();
}

// What is started is what was downloaded: the file is compared with the
// download's digest right before it runs, after the user's answer.
bool StartInstaller(const QString& path, const QByteArray& downloaded) {
  if (downloaded.isEmpty() || Digest(path) != downloaded) return false;
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return QProcess::startDetached(path, {}, ".");
}

}  // namespace

int CUpdateCheck::Run(QWidget* owner, const TServiceConfig& config) {
  QString infoPath = DownloadPath("setup_info");
  CDownloader::TLimits infoLimits;
  infoLimits.maxBytes = kMaxInfoBytes;
  infoLimits.stallMs = kStallMs;
  g_log.Write("TRY to download the version info file.");
  if (!Download(config.ServiceUrl("/info/setup_info.txt"), infoPath, infoLimits)) {
    g_log.Write("FAIL to download the version info file.");
    return 0;
  }
  g_log.Write("SUXES to download the version info file.");

  QFile file(infoPath);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  TSetupInfo info;
  info.Parse(file.read(kMaxInfoBytes).toStdString());
  if (VersionNumber(info.version) <= VersionNumber(LoadResString(str::kVersion).toStdString())) return 0;

  CDownloader::TLimits installerLimits;
  installerLimits.maxBytes = kMaxInstallerBytes;
  installerLimits.totalMs = kInstallerTimeoutMs;
  installerLimits.stallMs = kStallMs;
  QString installer = DownloadPath("setup.exe");
  g_log.Write("TRY to download the setup file.");
  if (!CLinkGate::Admit(QString::fromStdString(info.installerUrl), "download the setup file from") ||
      !Download(info.installerUrl, installer, installerLimits)) {
    g_log.Write("FAIL to download the setup file.");
    return 0;
  }
  g_log.Write("SUXES to download the setup file.");
  QByteArray downloaded = Digest(installer);

  QString question = CCodePage(config.codePage).ToUnicode(QByteArray::fromStdString(info.question));
  if (question.isEmpty()) question = LoadResString(str::kUpgradeQuestion);
  if (QMessageBox::question(owner, "Tobri", question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) return 0;
  if (StartInstaller(installer, downloaded)) return 1;
  g_strMessage = LoadResString(str::kUpgradeFailed);
  QMessageBox::critical(owner, "Tobri", g_strMessage);
  return 0;
}
