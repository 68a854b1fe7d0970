#pragma once
// The small window with a moving bar shown over the log-in dialog while the
// log-in request runs: the bar fills in 15 seconds and starts again.

#include <QWidget>

class QProgressBar;
class QTimer;

class CWaitDlg : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSteps = 30;
  static constexpr int kStepMs = 500;
  // The bar's size where the skin gives none.
  static constexpr int kWidth = 176;
  static constexpr int kHeight = 24;

  explicit CWaitDlg(const QRect& screenRect);
  int Position() const;

 private:
  void Step();
  QProgressBar* bar_;
  QTimer* timer_;
};
