#pragma once
// The program's look with one change: tool tips wake up after a delay of the
// program's own choosing instead of the style's (which is far longer), as
// the player's windows have always shown them.

#include <QProxyStyle>

class CToolTipStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // Makes the application's style one that shows tool tips after `delayMs`;
  // once for the program, later calls change nothing.
  static void Install(int delayMs);

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;

 private:
  CToolTipStyle(QStyle* base, int delayMs);

  int delayMs_;
};
