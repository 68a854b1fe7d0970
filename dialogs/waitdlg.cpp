/*
 * Shows a frameless, always-on-top tool window filled by a progress bar, which a timer started in
 * the constructor advances every kStepMs; Position reports the bar's current step.
 */
#include "waitdlg.h"

#include <QProgressBar>
#include <QTimer>

#include "stringids.h"
#include "stringtable.h"

CWaitDlg::CWaitDlg(const QRect& screenRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      bar_(new QProgressBar(this)),
      timer_(new QTimer(this)) {
  setGeometry(screenRect);
  setAccessibleName(LoadResString(str::kConnecting));
  bar_->setAccessibleName(LoadResString(str::kConnecting));
  bar_->setGeometry(0, 0, screenRect.width(), screenRect.height());
  bar_->setRange(0, kSteps);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  connect(timer_, &QTimer::timeout, this, &CWaitDlg::Step);
  timer_->start(kStepMs);
  show();
}

int CWaitDlg::Position() const { return bar_->value(); }

// With range 0 to kSteps (30), the value climbs one step per tick until it equals 30, then drops
// back to 0: 30 ticks of 500 ms fill the bar in 15 seconds.
void CWaitDlg::Step() { bar_->setValue(bar_->value() < bar_->maximum() - bar_->minimum() ? bar_->value() + 1 : 0); }
