#pragma once
// The schedule: nine rows of enabled, AM/PM, hour and minute over the skin's
// sch_bg.bmp, with OK, Cancel and View (the broadcaster's schedule page,
// signed in). Opened by the settings dialog, at its left:
//
//   CScheduleDlg schedule(settings);
//   schedule.SetRecord(workingCopy);
//   schedule.exec();
//   if (schedule.GetResult() == 1) schedule.GetRecord(workingCopy);

#include <array>
#include <cstdint>

#include "schedulecheck.h"
#include "schedulerow.h"
#include "skindialog.h"

class CSkinButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CScheduleDlg : public CSkinDialog {
  Q_OBJECT
 public:
  enum EControl { kOk = 1155, kCancel = 1156, kView = 1157 };
  static constexpr int kFirstHalf = 1109, kFirstCheck = 1120, kFirstHour = 1137;
  enum EColumn { kCheckColumn, kHalfColumn, kHourColumn, kMinuteColumn };
  // Where a row's control stands in the dialog, whatever the skin.
  static QRect Place(EColumn column, int row);

  // `owner` is the window the dialog opens beside (the settings dialog).
  explicit CScheduleDlg(QWidget* owner = nullptr);
  ~CScheduleDlg() override;

  void SetRecord(const uint8_t record[kScheduleBytes]);
  // 1, with the record as OK collected it (or as it was handed in).
  int GetRecord(uint8_t record[kScheduleBytes]) const;
  // Without the skin's sch_bg.bmp: string 106 and the end, as Cancel.
  int exec() override;
  // 1 after OK, else 0.
  int GetResult() const { return result_; }

  // The parts a person uses, for tests.
  QCheckBox* Check(int row) const { return rows_[row].check; }
  QComboBox* Half(int row) const { return rows_[row].half; }
  QLineEdit* Hour(int row) const { return rows_[row].hour; }
  QLineEdit* Minute(int row) const { return rows_[row].minute; }
  CSkinButton* Button(int id) const;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TRowControls {
    QCheckBox* check = nullptr;
    QComboBox* half = nullptr;
    QLineEdit* hour = nullptr;
    QLineEdit* minute = nullptr;
  };

  void MakeRow(int row);
  bool OnInitDialog();
  void PlaceButtons();
  void FillRows();
  void ShowRow(int row, const TScheduleRow& shown);
  TScheduleRow ReadRow(int row) const;
  void LimitField(QLineEdit* field);
  void OnButton(int id);
  void CollectRecord();

  QWidget* owner_;
  std::array<TRowControls, kScheduleEntries> rows_;
  CSkinButton* okButton_;
  CSkinButton* cancelButton_;
  CSkinButton* view_;
  uint8_t record_[kScheduleBytes];
  int result_ = 0;
};
