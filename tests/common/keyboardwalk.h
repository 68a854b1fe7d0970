#pragma once
// A window as a person without a mouse, or with a screen reader, meets it:
// which controls Tab reaches and in what order, whether each has a name,
// and one paint of the window to look for the focus mark in.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QRegion>
#include <QTest>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

namespace tobri::test {

// The window's own controls a person can reach: shown, enabled, taking Tab.
inline std::set<QWidget*> ReachableControls(QWidget* window) {
  std::set<QWidget*> reachable;
  for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) reachable.insert(w);
  return reachable;
}

// Where the focus goes with each Tab, from the control that has it (or the
// first one Tab gives, when none or the window itself has it) round to it
// again; the window must be active.
inline std::vector<QWidget*> TabRound(QWidget* window) {
  std::vector<QWidget*> round;
  QWidget* first = window->focusWidget();
  if (!first || first == window) {
    QTest::keyClick(window, Qt::Key_Tab);
    first = QApplication::focusWidget();
  }
  for (QWidget* at = first; at && round.size() < 64;) {
    round.push_back(at);
    QTest::keyClick(at, Qt::Key_Tab);
    at = QApplication::focusWidget();
    if (at == first) break;
  }
  return round;
}

// Whether the round goes line by line from the top and left to right within
// a line, once round from wherever it starts: "" or where it goes back.
inline std::string ReadingOrderBreak(const std::vector<QWidget*>& round) {
  auto place = [](const QWidget* w) {
    return std::string(w->metaObject()->className()) + " at " + std::to_string(w->x()) + "," + std::to_string(w->y());
  };
  std::vector<std::string> backs;
  for (size_t i = 0; i < round.size(); ++i) {
    const QWidget* from = round[i];
    const QWidget* to = round[(i + 1) % round.size()];
    const QRect before = from->geometry(), now = to->geometry();
    const bool sameLine = now.top() <= before.bottom() && before.top() <= now.bottom();
    if ((!sameLine && now.top() < before.top()) || (sameLine && now.left() < before.left()))
      backs.push_back(place(to) + " after " + place(from));
  }
  // Going back to the start of the round is the one step back allowed.
  if (backs.size() <= 1) return "";
  std::string said;
  for (const std::string& back : backs) said += back + "; ";
  return said;
}

// The reachable controls a screen reader would read without a name.
inline std::vector<std::string> UnnamedControls(QWidget* window) {
  std::vector<std::string> unnamed;
  for (QWidget* control : ReachableControls(window)) {
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(control);
    if (!heard || heard->text(QAccessible::Name).trimmed().isEmpty())
      unnamed.push_back(std::string(control->metaObject()->className()) + " at " + std::to_string(control->x()) + "," +
                        std::to_string(control->y()));
  }
  return unnamed;
}

// One paint of the window as the screen shows it. A shaped window renders
// its shape's bounding box at the target's corner: put back where it
// belongs, a control's pixels are at its geometry.
inline QImage ShownOnce(QWidget* window) {
  QImage image(window->size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  const QRegion shape = window->mask();
  window->render(&image, shape.isEmpty() ? QPoint() : shape.boundingRect().topLeft());
  return image;
}

}  // namespace tobri::test
