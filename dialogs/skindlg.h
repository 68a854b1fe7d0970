#pragma once
// The skin chooser: the skin folders under ./Skins as large icons, each with
// the skin's own choice.bmp (or the program's default picture), drawn from
// the current skin's skin_ files. OK hands the selected name back to the
// caller, which applies it; a double click applies a skin at once by sending
// UM_APPLY_SKIN to the owner, and the chooser then re-skins itself.
//
// The chooser is the way back from any skin, so it always opens: a skin
// without its own skin_bg.bmp gets the program's own chooser (resources and
// layout). From the keyboard: Tab to the list, the arrows to a skin, Enter
// for OK, Escape for Cancel.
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
  enum EControl { kList = 1018, kOk = 1019, kCancel = 1020 };
  // The list's pictures are this size whatever the file holds.
  static constexpr int kImageSize = 64;
  static constexpr int kScrollTimer = 0;
  static constexpr int kScrollDelayMs = 1000;

  // `owner` gets UM_APPLY_SKIN on a double click; the chooser opens at its right.
  explicit CSkinDlg(QWidget* owner = nullptr);
  ~CSkinDlg() override;

  // Opens the chooser and runs it.
  int exec() override;

  // 1 when OK was pressed with a skin selected, else 0.
  int GetResult() const { return result_; }
  const std::string& GetChosenName() const { return chosenName_; }

  // Test access to the parts a person sees.
  QListWidget* List() const { return list_; }
  CSkinButton* Button(int id) const;
  // The pictures in the order the folders were found; each item's icon is one of them.
  const std::vector<QImage>& Images() const { return images_; }
  int ImageOf(int item) const;
  // Whether the program's own look stands in for the skin's.
  bool BuiltIn() const { return builtIn_; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct TButtonLook;
  bool OnInitDialog();
  void TakeLook();
  void FitToBackground();
  void LayOutList();
  void FillList();
  void PlaceButton(CSkinButton* button, const TButtonLook& look);
  void PlaceButtons();
  void OnTimer(int id);
  void OnFirstClick();
  void OnDoubleClick();
  void OnButton(int id);
  int SelectedItem() const;

  QWidget* owner_;
  QListWidget* list_;
  CSkinButton* okButton_;
  CSkinButton* cancelButton_;
  CWindowTimers* timers_;
  std::vector<QImage> images_;
  // The look in force: the skin's chooser, or the program's own.
  QImage background_;
  std::string layout_;
  bool builtIn_ = false;
  std::string chosenName_;
  int currentItem_ = -1;
  int listHeight_ = 0;
  int firstClickPending_ = 1;
  int result_ = 0;
};
