#pragma once
// The hidden programme-guide window: a chain of one-shot timers that fetches
// the day's time table, asks the service for the time every 30 seconds,
// picks the programme on air and, when it changes, fetches its information
// file, the event file and their pictures into the download folder. It
// reports each stage to its owner (the main window) with messages and leaves
// the data in the programme globals.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <set>
#include <string>

#include "codepage.h"
#include "serviceconfig.h"
#include "timetable.h"

class CServiceClient;
class CWindowTimers;
class QMessageBox;

class CProgramGuide : public QObject {
  Q_OBJECT
 public:
  enum ETimer { kTableTimer = 1, kFilesTimer = 2, kPicturesTimer = 3, kRefreshTimer = 4 };
  static constexpr int kRefreshMs = 30000;
  static constexpr int kRetryMs = 5000;
  static constexpr int kBusyRetryMs = 1000;
  static constexpr int kAttempts = 3;
  static constexpr const char* kTimeFail = "timefail";
  static constexpr const char* kNewDay = "order";

  CProgramGuide(QObject* owner, CServiceClient* service, const TServiceConfig& config = TServiceConfig::Current());
  ~CProgramGuide() override;

  // How string 124 reaches the user; unless replaced, a message box that
  // waits beside the player without holding it up (the hidden guide owns
  // it), one at a time.
  void SetMessageBox(std::function<void(const QString&)> show) { messageBox_ = std::move(show); }

  void OnTimer(int id);
  // The program ends: no timer runs any more and no download starts.
  void Halt();
  bool ReadTimeTable(const QString& path);
  std::string FindCurrentProgramme(std::string* scrollText, std::string* scrollLink);
  void ReadProgrammeInfo(const QString& path);
  void ReadEventFile(const QString& path);

  const CTimeTable& Table() const { return table_; }

 protected:
  bool event(QEvent* e) override;

 private:
  // Runs one timer's work; what comes meanwhile (the guide's own timers, a
  // reload) waits until it ends, so a download never runs inside another
  // and an older programme never overwrites a newer one.
  void RunJob(int id);
  void Reload();
  bool Halted() const;
  void DownloadTable();
  void DownloadFiles();
  void DownloadPictures();
  void Refresh();
  bool Fetch(const std::string& url, const QString& path, qint64 maxBytes);
  QString Folder(const std::string& name) const;
  bool CodeIsPlain() const;
  std::string ServiceUrl(const std::string& path) const;
  void ShowFailure(const QString& text);

  QObject* owner_;
  CServiceClient* service_;
  TServiceConfig config_;
  CCodePage codePage_;
  CWindowTimers* timers_;
  CTimeTable table_;
  CBroadcastClock clock_;
  std::string lastCode_;
  int lastRefreshFailed_ = 0;
  // The day's change (05:00) has reloaded the guide: the rest of that
  // minute goes at the retry pace instead of reloading again and again.
  bool newDayReloaded_ = false;
  bool running_ = false;
  bool halted_ = false;
  bool reloadDeferred_ = false;
  std::set<int> deferred_;
  std::function<void(const QString&)> messageBox_;
  QPointer<QMessageBox> failureBox_;
};
