#pragma once
// The volume slider: a channel and a thumb drawn from skin bitmaps, each with
// an optional active ("_dn") image. Left of the thumb the channel is drawn
// from the active channel image; the active thumb shows while dragging. It
// posts WM_SKINSLIDER_MOVING (while dragged) and WM_SKINSLIDER_MOVED (on the
// release, or after a key) to its parent: wParam its id, lParam the position.
// With the keyboard's focus it shows the focus mark; arrows, Page Up/Down,
// Home and End move it. Screen readers see a slider they can set.
//
// A window sets it up at every layout pass:
//   slider->SetBitmapChannel(SkinFilePath("/main_sld_vol_channel.bmp"),
//                            SkinFilePath("/main_sld_vol_channel_dn.bmp"), true, kKeyColor, 0, 0);
//   slider->SetBitmapThumb(SkinFilePath("/main_sld_vol_thumb.bmp"),
//                          SkinFilePath("/main_sld_vol_thumb_dn.bmp"), true, kKeyColor, 0, 0);
//   slider->SetRange(0, 100, false);
//   slider->SetPos(0);
//   slider->PlaceAt(x, y);

#include <QImage>
#include <QWidget>

#include "focusmark.h"
#include "skinlayout.h"

class CSkinSlider : public QWidget {
  Q_OBJECT
 public:
  CSkinSlider(int id, QWidget* parent);

  int GetDlgCtrlID() const { return id_; }
  // An empty channel file removes the channel; false when a file cannot be read.
  bool SetBitmapChannel(const QString& channel, const QString& activeChannel, bool transparent, COLORREF key, int keyX,
                        int keyY);
  bool SetBitmapThumb(const QString& thumb, const QString& activeThumb, bool transparent, COLORREF key, int keyX,
                      int keyY);
  void SetRangeMin(int value, bool redraw);
  void SetRangeMax(int value, bool redraw);
  void SetRange(int min, int max, bool redraw);
  void SetPos(int value);
  int GetPos() const { return pos_; }
  int GetRangeMin() const { return min_; }
  int GetRangeMax() const { return max_; }
  // Moves the thumb as a key would: to `pos`, held to the range, and tells the parent.
  void MoveTo(int pos);
  void SetPageSize(int page) { page_ = page; }
  void PlaceAt(int x, int y, bool show = true);

  // Where the thumb centre stands for a position, and the reverse.
  int CentreOf(int pos) const;
  int PositionOf(int centre) const;
  int ThumbWidth() const { return thumbWidth_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct TLayer {
    QImage image, mask;
  };
  // Loads `file` into `layer`, with its mask when transparent.
  static bool LoadLayer(const QString& file, bool transparent, COLORREF key, int keyX, int keyY, TLayer* layer);
  QImage ParentPicture() const;
  void DrawChannel(QPainter& painter, const QImage& parentPicture, int centre);
  void DrawThumb(QPainter& painter, int centre);
  void DragTo(int x);
  void Notify(int message);

  int id_;
  int max_ = 100, min_ = 0, pos_ = 0, page_ = 20;
  int width_ = 0, height_ = 0;
  int thumbWidth_ = 0, thumbHeight_ = 0;
  int grabOffset_ = 0;
  bool hasActiveChannel_ = false, hasActiveThumb_ = false;
  bool channelTransparent_ = false, thumbTransparent_ = false;
  bool hasThumb_ = false, hasChannel_ = false;
  bool dragging_ = false;
  CFocusMark focusMark_{this};
  TLayer channel_, activeChannel_, thumb_, activeThumb_;
};
