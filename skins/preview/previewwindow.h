#pragma once
// One skinned window as the player would lay it out, filled with sample
// content, so that a skin can be looked at without running the player.

#include <QImage>

#include "skindialog.h"

struct TSkinPart;
struct TSkinWindow;

class CPreviewWindow : public CSkinDialog {
  Q_OBJECT
 public:
  explicit CPreviewWindow(const TSkinWindow& window);
  // The window as the desktop would show it: holes drawn as a checkerboard.
  QImage Snapshot();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Place(const TSkinPart& part);
  void PlaceButton(const TSkinPart& part, int x, int y);
  void PlaceSlider(const TSkinPart& part, int x, int y);
  void PlaceBox(const TSkinPart& part, const QRect& rect);
  void PlacePicture(const TSkinPart& part, int x, int y);
  void PlaceScheduleRows();
  QColor KeyColour(const char* key) const;

  const TSkinWindow& window_;
  int nextId_ = 1000;
};
