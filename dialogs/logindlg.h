#pragma once
// The first window a user sees: member ID and password, sent through the
// service client's log-in. It remembers the ID when asked to, logs in by
// itself when automatic log-in is on, opens the member pages, and runs the
// update check once. Drawn from the skin's log_ files; a skin without
// log_bg.bmp gets the program's own fixed layout.

#include <QRect>
#include <string>

#include "serviceconfig.h"
#include "skindialog.h"

class CSkinButton;
class CWindowTimers;
class QLineEdit;

class CLoginDlg : public CSkinDialog {
  Q_OBJECT
 public:
  enum EControl {
    kOk = 1045,
    kCancel = 1046,
    kFind = 1047,
    kMember = 1048,
    kSaveId = 1049,
    kIdField = 1050,
    kPasswordField = 1051,
    kFallbackOk = 1157,
    kFallbackCancel = 1158,
    kFallbackFind = 1159,
    kFallbackMember = 1160,
    kFallbackSaveId = 1161
  };
  static constexpr int kLogInTimeoutMs = 40000;
  static constexpr int kFallbackWidth = 260;
  static constexpr int kFallbackHeight = 196;

  explicit CLoginDlg(QWidget* parent = nullptr);
  ~CLoginDlg() override;

  // After the run: 1 logged in, 0 not; the ID and password that were sent.
  int GetResult(std::string* id, std::string* password) const;
  QPoint GetPosition() const { return successRect_.topLeft(); }

  bool SkinMode() const { return skinMode_; }
  QLineEdit* IdField() const { return id_; }
  QLineEdit* PasswordField() const { return password_; }
  CSkinButton* Button(int id) const;
  // The log-in procedure: OK, Enter in a field, automatic log-in.
  void LogIn();
  // How long a log-in may wait for the sign-on's answer.
  void SetLogInTimeout(int ms) { logInTimeoutMs_ = ms; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();
  void LayOutSkin();
  void LayOutFallback();
  void PlaceField(QLineEdit* field, const char* key, const char* colourKey);
  CSkinButton* MakeButton(int id, int name);
  void LoadSavedId();
  void FirstTick();
  void AutoLogIn();
  void OnButton(int id, int state);
  void ApplySaveIdRule();
  bool SaveIdOn() const { return saveId_; }
  CSkinButton* SaveIdButton() const;
  QRect WaitRect() const;
  void ShowError(int stringId);
  const TServiceConfig& Config() const;

  bool skinMode_ = false;
  // The user's choice, as the save-ID box last reported or was set to.
  bool saveId_ = false;
  int result_ = 0;
  bool ended_ = false;
  // The update check is under way (it waits for its downloads).
  bool checking_ = false;
  int logInTimeoutMs_ = kLogInTimeoutMs;
  QRect successRect_;
  std::string enteredId_, enteredPassword_;
  QLineEdit* id_;
  QLineEdit* password_;
  std::vector<CSkinButton*> buttons_;
  CWindowTimers* timers_;
};
