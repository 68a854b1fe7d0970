#include "taborder.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

std::vector<QWidget*> TabStops(QWidget* window) {
  std::vector<QWidget*> stops;
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && (child->focusPolicy() & Qt::TabFocus)) stops.push_back(child);
  return stops;
}

// Cuts the stops, sorted by their tops, into lines, and sorts each line by x.
void SortIntoLines(std::vector<QWidget*>* stops) {
  auto byTop = [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); };
  auto byLeft = [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); };
  std::stable_sort(stops->begin(), stops->end(), byTop);
  for (auto line = stops->begin(); line != stops->end();) {
    const int lineBottom = (*line)->geometry().bottom();
    // The line's first control always belongs to it, whatever its height
    // (a button whose picture is missing has none).
    auto end =
        std::find_if(std::next(line), stops->end(), [&](const QWidget* w) { return w->geometry().top() > lineBottom; });
    std::stable_sort(line, end, byLeft);
    line = end;
  }
}

}  // namespace

void SetReadingOrder(QWidget* window) {
  std::vector<QWidget*> stops = TabStops(window);
  SortIntoLines(&stops);
  for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}
