#pragma once
// The about window: the version text, an OK button and an area that opens
// the broadcaster's radio web site signed in. Modal. Drawn from the skin's
// about_ files; a skin without about_bg.bmp gets the program's own layout.

#include <QRect>

#include "skindialog.h"

class CColorLabel;
class CLinkArea;
class CSkinButton;

class CAboutDlg : public CSkinDialog {
  Q_OBJECT
 public:
  enum EControl { kVersion = 1070, kSkinOk = 1071, kPicture = 1072, kFallbackOk = 1156 };
  static constexpr int kFallbackWidth = 260;
  static constexpr int kFallbackHeight = 196;

  // Opens to the right of `owner`, above it.
  explicit CAboutDlg(QWidget* owner = nullptr);

  // "Version 2.01" and the two lines of the rights holder.
  static QString VersionText();

  bool SkinMode() const { return skinMode_; }
  QRect LinkRect() const { return link_; }
  CColorLabel* Version() const { return version_; }
  CSkinButton* Button(int id) const;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool OverLink(const QPoint& point) const override { return link_.contains(point); }

 private:
  void Place(const QSize& size);
  void LayOutSkin();
  void LayOutFallback();

  bool skinMode_ = false;
  QRect link_;
  // The site's area for the keyboard and screen readers.
  CLinkArea* linkArea_;
  void OpenSite();
  CColorLabel* version_;
  CSkinButton* skinOk_;
  CSkinButton* fallbackOk_;
};
