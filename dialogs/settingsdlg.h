#pragma once
// The player's three options (auto log-in, keep on top, scheduled start) as
// skin check boxes over set_bg.bmp, the button that opens the schedule, OK
// and Cancel. It only collects: the caller applies the result.
//
//   CSettingsDlg settings(mainWindow);
//   settings.exec();
//   if (settings.GetResult() == 1) ... settings.GetOptionBits() ...
//
// OK with the scheduled start checked has already made the schedule edited
// here the live one (g_abSchedule).

#include <cstdint>
#include <vector>

#include "schedulecheck.h"
#include "skindialog.h"

class CSkinButton;

class CSettingsDlg : public CSkinDialog {
  Q_OBJECT
 public:
  enum EControl {
    kOk = 1013,
    kCancel = 1014,
    kAutoLogin = 1015,
    kTopMost = 1016,
    kSchedule = 1017,
    kScheduleView = 1018
  };
  enum EOptionBit { kAutoLoginBit = 1, kTopMostBit = 2, kScheduleBit = 4 };

  // Opens at the right of `owner`, above it.
  explicit CSettingsDlg(QWidget* owner = nullptr);
  ~CSettingsDlg() override;

  // Without the skin's set_bg.bmp: string 106 and the end, as Cancel.
  int exec() override;
  // 1 after OK, else 0: nothing is to be applied.
  int GetResult() const { return result_; }
  uint8_t GetOptionBits() const { return optionBits_; }

  CSkinButton* Button(int id) const;
  // The schedule as the schedule dialog last handed it back.
  const uint8_t* WorkingSchedule() const { return schedule_; }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool OnInitDialog();
  void PlaceControls();
  void OnButton(int id, int state);
  void EditSchedule();

  QWidget* owner_;
  std::vector<CSkinButton*> buttons_;
  uint8_t schedule_[kScheduleBytes];
  uint8_t optionBits_ = 0;
  int result_ = 0;
};
