#pragma once
// The skin chooser: the skin folders under ./Skins as large icons, each with
// the skin's own choice.bmp (or the program's default picture), drawn from
// the current skin's skin_ files. OK hands the selected name back to the
// caller, which applies it; a double click applies a skin at once by sending
// UM_APPLY_SKIN to the owner, and the chooser then re-skins itself.
//
//   CSkinDlg chooser(this);
//   chooser.exec();
//   if (chooser.GetResult() == 1) ... chooser.GetChosenName() ...

#include <QImage>
#include <string>
#include <vector>

#include "skindialog.h"

class CSkinButton;
class CWindowTimers;
class QListWidget;

class CSkinDlg : public CSkinDialog {
  Q_OBJECT
 public:
  enum Control { kList = 1018, kOk = 1019, kCancel = 1020 };
  // The list's pictures are this size whatever the file holds.
  static constexpr int kImageSize = 64;
  static constexpr int kScrollTimer = 0;
  static constexpr int kScrollDelayMs = 1000;

  // `owner` gets UM_APPLY_SKIN on a double click; the chooser opens at its right.
  explicit CSkinDlg(QWidget* owner = nullptr);
  ~CSkinDlg() override;

  // Opens the chooser and runs it; without the current skin's skin_bg.bmp it
  // shows string 106 and ends as Cancel at once.
  int exec() override;

  // 1 when OK was pressed with a skin selected, else 0.
  int GetResult() const { return m_nResult; }
  const std::string& GetChosenName() const { return m_strChosenName; }

  // Test access to the parts a person sees.
  QListWidget* List() const { return m_pList; }
  CSkinButton* Button(int id) const;
  // The pictures in the order the folders were found; each item's icon is one of them.
  const std::vector<QImage>& Images() const { return m_images; }
  int ImageOf(int item) const;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool OnInitDialog();
  bool FitToBackground();
  void LayOutList();
  void FillList();
  void PlaceButton(CSkinButton* button, const char* key, const char* up, const char* down);
  void PlaceButtons();
  void OnTimer(int id);
  void OnFirstClick();
  void OnDoubleClick();
  void OnButton(int id);
  int SelectedItem() const;

  QWidget* m_pOwner;
  QListWidget* m_pList;
  CSkinButton* m_pOk;
  CSkinButton* m_pCancel;
  CWindowTimers* m_pTimers;
  std::vector<QImage> m_images;
  std::string m_strChosenName;
  int m_nCurrentItem = -1;
  int m_nListHeight = 0;
  int m_bFirstClickPending = 1;
  int m_nResult = 0;
};
