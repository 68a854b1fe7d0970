/*
 * Drives the programme guide as a chain of one-shot timers. The table download starts the refresh
 * cycle; each refresh asks the service for the time and, when the programme on air changes, starts
 * the files download, which in turn starts the pictures download. RunJob marks a job as running,
 * so timers and reloads that arrive during a job's waits are held in deferred_ and reloadDeferred_
 * and replayed afterwards. Results go into the programme globals and reach the owner as messages,
 * and Halt or an ending wait loop stops every further step.
 */
#include "programguide.h"

#include <QFile>
#include <QMessageBox>

#include "downloader.h"
#include "downloadfolder.h"
#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "programmedata.h"
#include "programmeinfo.h"
#include "serviceclient.h"
#include "stringids.h"
#include "stringtable.h"
#include "waitloop.h"
#include "windowtimers.h"

namespace {

// Nothing the guide reads is ever larger; a bigger answer is not the file.
constexpr qint64 kMaxTextBytes = 1 << 20;
// The cap for pictures, four times the cap for text files.
constexpr qint64 kMaxPictureBytes = 4 << 20;

// False, with `text` left untouched, when the file can't be opened or is larger than
// kMaxTextBytes.
bool ReadWhole(const QString& path, std::string* text) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextBytes) return false;
  *text = file.readAll().toStdString();
  return true;
}

}  // namespace

CProgramGuide::CProgramGuide(QObject* owner, CServiceClient* service, const TServiceConfig& config)
    : QObject(owner),
      owner_(owner),
      service_(service),
      config_(config),
      codePage_(config.codePage),
      timers_(new CWindowTimers(this, [this](int id) { OnTimer(id); })),
      messageBox_([this](const QString& text) { ShowFailure(text); }) {
  // The first link of the chain: the time table is fetched as soon as the event loop runs.
  timers_->Set(kTableTimer, 1);
}

// The box deletes itself on close, and failureBox_ is a QPointer that becomes null then, so only a
// box still open is deleted here.
CProgramGuide::~CProgramGuide() { delete failureBox_; }

// One box serves every failure: a later text replaces the earlier one instead of stacking up more
// windows.
void CProgramGuide::ShowFailure(const QString& text) {
  if (!failureBox_) {
    failureBox_ = new QMessageBox(QMessageBox::Warning, "Tobri", text, QMessageBox::Ok);
    failureBox_->setAttribute(Qt::WA_DeleteOnClose);
    failureBox_->setWindowModality(Qt::NonModal);
  }
  failureBox_->setText(text);
  failureBox_->show();
  failureBox_->raise();
}

bool CProgramGuide::event(QEvent* e) {
  CMessageEvent* m = CMessageEvent::From(e);
  if (!m || m->Message() != UM_RELOAD_GUIDE) return QObject::event(e);
  // A job's downloads wait in nested event loops, so this message can arrive mid-job; restarting
  // then would stop timers the job is about to set again.
  if (running_)
    reloadDeferred_ = true;
  else
    Reload();
  return true;
}

// Starting over also fetches the files of the programme on air again: a
// reload may have stopped the download of a programme the last refresh
// had just found.
void CProgramGuide::Reload() {
  // With lastCode_ empty, the next refresh treats the programme on air as new and fetches its
  // files again.
  lastCode_.clear();
  for (int id : {kTableTimer, kFilesTimer, kPicturesTimer, kRefreshTimer}) timers_->Kill(id);
  // Every job timer is killed first, so only the table download is pending afterwards.
  if (!Halted()) timers_->Set(kTableTimer, 1);
}

void CProgramGuide::Halt() {
  halted_ = true;
  timers_->KillAll();
}

// CWaitLoop::Ending also counts, so a closing program stops the guide even before Halt is called.
bool CProgramGuide::Halted() const { return halted_ || CWaitLoop::Ending(); }

void CProgramGuide::OnTimer(int id) {
  // Every timer is one-shot: it is killed on arrival and set again only by whichever job wants it
  // next.
  timers_->Kill(id);
  if (Halted()) return;
  if (running_) {
    // Reached only from inside a running job's waits; the id is replayed once the job ends.
    deferred_.insert(id);
    return;
  }
  RunJob(id);
  if (reloadDeferred_) {
    reloadDeferred_ = false;
    // Reload restarts from the table download, so timers queued before it are dropped rather than
    // replayed.
    deferred_.clear();
    Reload();
  }
  // A timer that came due meanwhile runs now, unless the job set it anew.
  std::set<int> due;
  due.swap(deferred_);
  for (int late : due)
    if (!timers_->IsActive(late) && !Halted()) timers_->Set(late, 1);
}

void CProgramGuide::RunJob(int id) {
  // Read by OnTimer and event to decide whether to defer.
  running_ = true;
  switch (id) {
    case kTableTimer: DownloadTable(); break;
    case kFilesTimer: DownloadFiles(); break;
    case kPicturesTimer: DownloadPictures(); break;
    case kRefreshTimer: Refresh(); break;
    default: break;
  }
  running_ = false;
}

QString CProgramGuide::Folder(const std::string& name) const { return DownloadPath(name); }

// The code names files of the download folder: one that could leave it, or
// put a line of its own into the log, is refused as a programme without
// files.
bool CProgramGuide::CodeIsPlain() const {
  if (IsPlainFileName(g_strProgCode)) return true;
  std::string shown;
  // The log gets at most kMaxOutsideNameBytes bytes of the code, with anything outside printable
  // ASCII shown as '?'.
  for (char c : g_strProgCode.substr(0, kMaxOutsideNameBytes)) shown += c >= 0x20 && c < 0x7F ? c : '?';
  g_log.Write("FAIL to take the program code as a file name: " + shown + ".");
  return false;
}

std::string CProgramGuide::ServiceUrl(const std::string& path) const { return config_.ServiceUrl(path); }

bool CProgramGuide::Fetch(const std::string& url, const QString& path, qint64 maxBytes) {
  CDownloader::TLimits limits;
  limits.maxBytes = maxBytes;
  CDownloader::Download(QString::fromStdString(url), path, limits);
  // Success is judged only by whether the file exists afterwards, which is why callers remove a
  // file before they fetch it.
  return QFile::exists(path);
}

void CProgramGuide::DownloadTable() {
  QString path = Folder("progtable");
  QFile::remove(path);
  // A table that downloads but can't be read also uses up one of the kAttempts tries.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    g_log.Write("TRY to download the program table file.");
    if (!Fetch(ServiceUrl("/time_table.asp"), path, kMaxTextBytes)) {
      g_log.Write("FAIL to download the program table file.");
      if (Halted()) return;
      continue;
    }
    g_log.Write("SUXES to download the program table file.");
    if (ReadTimeTable(path)) {
      // Starts the refresh cycle that picks the programme on air.
      timers_->Set(kRefreshTimer, 1);
      return;
    }
  }
  // Reached after kAttempts failures without a halt. The owner is told there is no programme and
  // no links, and the user gets the failure text.
  PostMessage(owner_, UM_NO_PROGRAM);
  PostMessage(owner_, UM_HIDE_LINKS);
  g_strMessage = LoadResString(str::kProgramInfoFailed);
  messageBox_(g_strMessage);
}

bool CProgramGuide::ReadTimeTable(const QString& path) {
  std::string text;
  if (!ReadWhole(path, &text)) return false;
  table_.Parse(text);
  return true;
}

void CProgramGuide::DownloadFiles() {
  if (!CodeIsPlain()) {
    PostMessage(owner_, UM_NO_PROGRAM);
    return;
  }
  QString infoPath = Folder(g_strProgCode), eventPath = Folder("event");
  QFile::remove(infoPath);
  QFile::remove(eventPath);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    g_strMessage = QString("TRY to download the program info file: %1.").arg(QString::fromStdString(g_strProgCode));
    g_log.Write(g_strMessage.toStdString());
    Fetch(ServiceUrl("/info/" + g_strProgCode + ".txt"), infoPath, kMaxTextBytes);
    g_log.Write("TRY to download the event file. (The result is ignored.)");
    Fetch(ServiceUrl("/info/event.txt"), eventPath, kMaxTextBytes);
    // Only the information file decides success, while the event file is read when present.
    if (QFile::exists(infoPath)) {
      g_log.Write("SUXES to download the program info file.");
      ReadProgrammeInfo(infoPath);
      ReadEventFile(eventPath);
      // Pictures come after the information file because their addresses are read from it into the
      // globals.
      timers_->Set(kPicturesTimer, 1);
      PostMessage(owner_, UM_PROGRAM_INFO);
      return;
    }
    g_log.Write("FAIL to download the program info file.");
    if (Halted()) return;
  }
  PostMessage(owner_, UM_NO_PROGRAM);
}

void CProgramGuide::ReadProgrammeInfo(const QString& path) {
  std::string text;
  if (!ReadWhole(path, &text)) return;
  TProgrammeInfo info;
  info.Parse(text);
  // Only the texts people read are decoded; addresses and flags are kept as the bytes came.
  auto decode = [this](const std::string& s) { return codePage_.ToUnicode(QByteArray::fromStdString(s)); };
  g_strProgTitle = decode(info.title);
  g_strProgLink1 = info.link1;
  g_strProgLink2 = info.link2;
  g_strProgImage1Url = info.image1Url;
  g_strProgImage2Url = info.image2Url;
  g_bProgVideo = info.video;
  g_bProgLive = info.live;
  g_strProgScroll = decode(info.scroll);
  g_strProgScrollLink = info.scrollLink;
  g_strProgContents = decode(info.contents);
}

void CProgramGuide::ReadEventFile(const QString& path) {
  std::string text;
  if (!ReadWhole(path, &text)) return;
  TEventInfo event;
  event.Parse(text);
  g_strEventLink = event.link;
  g_strEventImageUrl = event.imageUrl;
  g_strCharLink = event.charLink;
  // When the times could not be read, g_anCharTime keeps its earlier values.
  if (event.timesRead)
    for (int i = 0; i < 3; ++i) g_anCharTime[i] = event.charTime[i];
}

void CProgramGuide::DownloadPictures() {
  QString picture1 = Folder(g_strProgCode + "_1.bmp");
  QString picture2 = Folder(g_strProgCode + "_2.bmp");
  QString eventPicture = Folder("event.bmp");
  // Only the event picture is removed first; a programme picture left from an earlier fetch under
  // the same code counts as fetched.
  QFile::remove(eventPicture);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    g_log.Write("TRY to download the program image-1 file.");
    if (Fetch(g_strProgImage1Url, picture1, kMaxPictureBytes)) {
      g_log.Write("SUXES to download the program image-1 file.");
      break;
    }
    g_log.Write("FAIL to download the program image-1 file.");
    if (Halted()) return;
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    g_log.Write("TRY to download the program image-2 file.");
    Fetch(g_strProgImage2Url, picture2, kMaxPictureBytes);
    if (!g_strEventImageUrl.empty()) {
      g_log.Write("SUXES to download the program image-3 file. (The result is ignored.)");
      // On each image-2 attempt the event picture is fetched again whenever its address is known.
      Fetch(g_strEventImageUrl, eventPicture, kMaxPictureBytes);
    }
    if (QFile::exists(picture2)) {
      g_log.Write("SUXES to download the program image-2 file.");
      break;
    }
    g_log.Write("FAIL to download the program image-2 file.");
    if (Halted()) return;
  }
  // Posted once the retries are over, even when a picture is still missing.
  PostMessage(owner_, UM_PROGRAM_IMAGES);
}

std::string CProgramGuide::FindCurrentProgramme(std::string* scrollText, std::string* scrollLink) {
  int time[9];
  std::string scrollBody;
  // The time array follows TServerTime::ToArray: [1] minute, [2] hour, [3] day, [4] month, [5]
  // years since 1900.
  if (!service_ || !service_->GetServerTime(time, &scrollBody, CServiceClient::kTimeTimeoutMs)) return kTimeFail;
  const int minute = time[1], hour = time[2];

  // Sent, not posted, so the owner acts on the scheduled start before the guide goes on.
  if (g_bScheduleOn && IsScheduledNow(g_abSchedule, hour, minute)) SendMessage(owner_, UM_SCHEDULED_START);

  scrollText->clear();
  scrollLink->clear();
  if (!scrollBody.empty()) {
    TScrollFile scroll;
    scroll.Parse(scrollBody);
    if (scroll.Shows(TScrollFile::Stamp(time[5], time[4], time[3], hour, minute))) {
      *scrollText = scroll.text;
      *scrollLink = scroll.link;
    }
  }

  int now = 0;
  // When the clock reports the day's change, kNewDay comes back instead of a table code.
  if (!clock_.Advance(hour, minute, &now)) return kNewDay;
  return table_.CodeAt(now);
}

void CProgramGuide::Refresh() {
  // A request of the user's (a message being sent) is under way: come back
  // shortly rather than hold up its answer with our own.
  if (CServiceClient::Busy()) {
    // The refresh retries every kBusyRetryMs while the user's request runs.
    timers_->Set(kRefreshTimer, kBusyRetryMs);
    return;
  }
  std::string scrollText, scrollLink;
  std::string code = FindCurrentProgramme(&scrollText, &scrollLink);
  // The time request waits, and the program may have started ending meanwhile.
  if (Halted()) return;
  g_strProgCode = code;
  // A real code ends the day's-change episode, so the next day's change may reload again.
  if (code != kNewDay && code != kTimeFail) newDayReloaded_ = false;
  if (code == kTimeFail) {
    lastCode_.clear();
    lastRefreshFailed_ = 1;
    // A failed time request is retried at the 5-second pace, and the owner drops the programme and
    // its links until the time comes back.
    timers_->Set(kRefreshTimer, kRetryMs);
    PostMessage(owner_, UM_NO_PROGRAM);
    PostMessage(owner_, UM_HIDE_LINKS);
  } else if (code == kNewDay) {
    lastCode_.clear();
    lastRefreshFailed_ = 0;
    if (newDayReloaded_) {
      timers_->Set(kRefreshTimer, kRetryMs);
    } else {
      newDayReloaded_ = true;
      // Posted to itself: the reload runs after this job, through event and Reload, which start
      // the table download again.
      PostMessage(this, UM_RELOAD_GUIDE);
    }
  } else if (code != lastCode_) {
    // A new programme: its files now, the next refresh in 30 seconds.
    timers_->Set(kFilesTimer, 1);
    lastCode_ = code;
    lastRefreshFailed_ = 0;
    timers_->Set(kRefreshTimer, kRefreshMs);
  } else if (lastRefreshFailed_) {
    lastCode_.clear();
    lastRefreshFailed_ = 0;
    // After a failed refresh, a code equal to lastCode_ restarts the whole guide instead of only
    // updating the scroll.
    PostMessage(this, UM_RELOAD_GUIDE);
  } else {
    CMessageEvent scroll(UM_SET_SCROLL);
    scroll.wText = codePage_.ToUnicode(QByteArray::fromStdString(scrollText));
    scroll.lText = QString::fromStdString(scrollLink);
    // Sent synchronously, and only while the programme is unchanged, so the owner's scroll line
    // follows the current scroll file.
    SendMessage(owner_, scroll);
    timers_->Set(kRefreshTimer, kRefreshMs);
  }
}
