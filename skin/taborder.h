#pragma once
// Tab goes through a skinned window's controls in reading order: line by
// line from the top, left to right within a line, wherever the skin has
// put them. A window sets it after every layout pass, since a new skin
// moves its controls.

class QWidget;

// Orders the window's own controls that Tab reaches; two controls are on
// one line when the later one starts above the end of the line's first.
void SetReadingOrder(QWidget* window);
