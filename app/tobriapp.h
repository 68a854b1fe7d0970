#pragma once
// The application object: decides once per start whether this process may
// run, picks the skin and reads its layout, and runs the windows. All paths
// are relative to the working directory, which is the installation folder.

#include <memory>
#include <string>

class CTermSignal;
class CResponsivenessProbe;
class QApplication;
class QDialog;

class CTobriApp {
 public:
  // Joins the arguments as the command line and runs InitInstance;
  // returns the process exit code: 1 when no display could be opened, else
  // 0 (the other ways a start ends are the player's own decisions).
  int Run(int argc, char** argv);

  // Always false: the program ends when this returns.
  bool InitInstance(const std::string& commandLine);

  CTobriApp();
  ~CTobriApp();

 private:
  bool OpenDisplay();
  // service.ini named a code page the system cannot convert: one log line.
  void NoteCodePage();
  // SIGTERM, SIGINT or the end of the desktop session: the running window
  // ends as by Close, and nothing new starts.
  void Terminate();
  bool LogIn();
  void RunMainWindow();
  bool IsRunningElsewhere();
  void RecordInstallFolder();
  bool ScheduledStartAllowed(const std::string& commandLine);
  bool ChooseSkin();
  bool ReadSkinInfo();

  int argc_ = 0;
  char** argv_ = nullptr;
  std::unique_ptr<QApplication> qt_;
  std::unique_ptr<CTermSignal> term_;
  // Only when $TOBRI_PROBE asks for it; gone before the application object.
  std::unique_ptr<CResponsivenessProbe> probe_;
  // The window whose loop runs: a termination request ends it.
  QDialog* running_ = nullptr;
  bool terminated_ = false;
  bool noDisplay_ = false;
};

// Picks the skin folder under ./Skins: the stored name when its folder
// exists, else "Tobri2", else the first folder listed (which is then stored).
// Empty when there is none.
std::string ChooseSkinName();
