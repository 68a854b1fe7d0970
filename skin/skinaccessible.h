#pragma once
// What screen readers (over AT-SPI) see of the bitmap controls, which are
// plain widgets to Qt: a skin button is a push button, a check box with its
// state, or a link; the volume slider a slider with its value; the news
// line a label reading the text it shows, its link a link; a link area a
// link. Names come from the control's accessible name, else its tool tip,
// so they follow the user's language and never the skin.
//
// The interfaces are made by a factory that the skinned windows install
// when the first one is made; changes are announced by the controls
// themselves (checked, value, the news line's text).

// Installs the factory once; later calls do nothing.
void InstallSkinAccessibility();
