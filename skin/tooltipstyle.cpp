#include "tooltipstyle.h"

#include <QApplication>
#include <QStyleFactory>

CToolTipStyle::CToolTipStyle(QStyle* base, int delayMs) : QProxyStyle(base), delayMs_(delayMs) {}

void CToolTipStyle::Install(int delayMs) {
  if (qobject_cast<CToolTipStyle*>(QApplication::style())) return;
  // A fresh copy of the style in use underneath, so that the application
  // may delete its old style when it takes this one.
  QApplication::setStyle(new CToolTipStyle(QStyleFactory::create(QApplication::style()->name()), delayMs));
}

int CToolTipStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
  if (hint == SH_ToolTip_WakeUpDelay) return delayMs_;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}
