#pragma once
// One text of the scrolling line and the places of its copies on the line.

#include <QImage>
#include <QString>
#include <vector>

struct CScrollItem {
  QString link;  // empty for plain text
  QString text;
  int width = 0, height = 0;
  std::vector<int> positions;  // left x of each copy, leftmost first
  QImage picture;              // the text drawn once, line-high, for the ticks
};
