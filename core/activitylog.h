#pragma once
// The activity log: one plain-text file per start in ./Log, named after the
// moment it was created ("2026-12-08-05-09-07.log"; another start within
// that second gets "2026-12-08-05-09-07-2.log"), one "hh:mm:ss message\r\n"
// line per event. The file is opened and closed for every line, so all that
// was written is on disk even if the program is killed, and it can be read
// while the player runs.
// A player installed for every user runs in a folder its users may not write
// into; its log then goes to the user's own state folder instead. A log that
// can be had nowhere loses its lines and nothing else.

#include <ctime>
#include <functional>
#include <string>

class QWidget;
struct TServiceConfig;

class CActivityLog {
 public:
  using Clock = std::function<std::tm()>;

  // Logs into "./Log" with the local time, else into
  // CPrivateFolder::StateRoot() + "/Log".
  CActivityLog();
  // `fallback` (none when empty) is used when no file can be made in
  // `folder`; it is made 0700 and used only when it is the user's alone.
  CActivityLog(std::string folder, Clock clock, std::string fallback = {});

  // Creates a new, empty log file, never one that exists already; a folder
  // already holding more than 100 log files is emptied of them first.
  // Nonzero when the file was created.
  int OpenNewFile();
  // Appends one line; 1 when written, 0 when lost.
  int Write(const char* message);
  int Write(const std::string& message) { return Write(message.c_str()); }

  const std::string& Path() const { return path_; }
  // The last "TRY to ..." line written: the step the program is in.
  const std::string& LastStep() const { return lastStep_; }

  // Every byte of `source` as two upper-case hexadecimal digits, each
  // preceded by "%" when `withPercent`: letters and digits too ("abc" gives
  // "%61%62%63"). The broadcaster's servers decode exactly this form.
  static void UrlEncode(const char* source, std::string& target, int withPercent);

  // Opens a page in the browser; pages of the broadcaster's domain signed in
  // with the member's ID and password (service layer, activitylogservices.cpp).
  static void OpenSiteLoggedIn(QWidget* owner, const char* url, const char* id, const char* password);
  // Offers a newer version: 1 when its installer was started and the
  // program must end, else 0 (service layer, activitylogservices.cpp).
  static int CheckForUpdate(QWidget* owner);
  static int CheckForUpdate(QWidget* owner, const TServiceConfig& config);

  static constexpr int kMaxFiles = 100;

 private:
  bool CreateIn(const std::string& folder);

  std::string folder_;
  std::string fallback_;
  Clock clock_;
  bool hasFile_ = false;
  std::string path_;
  std::string lastStep_;
};
