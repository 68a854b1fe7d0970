#pragma once
// Scrolls a strip of a widget one pixel to the left on the X server itself.
// The strip's picture lives in a pixmap on the server: a step shifts it
// there, uploads the one new column and copies the strip into the window,
// all in a single write to the X socket. Qt's own scroll goes through a
// posted update request, a paint and a backing-store flush, which cost a
// line that moves thirty times a second more than the rest of the player.
//
// Qt's backing store does not see these steps: its copy of the strip is
// only right again after the widget's next paint. The owner therefore
// repaints the widget whenever it stops stepping, and reloads the picture
// (Load) after any paint of its own; a stale flush by Qt in between (an
// expose) is covered by the next step, which copies the whole strip.

#include <QImage>
#include <QRect>
#include <memory>

class QWidget;

class CX11Scroller {
 public:
  // A scroller for a strip of `widget`, or null where the platform is not
  // X11: there the widget scrolls the Qt way.
  static std::unique_ptr<CX11Scroller> Make(QWidget* widget);
  ~CX11Scroller();
  CX11Scroller(const CX11Scroller&) = delete;
  CX11Scroller& operator=(const CX11Scroller&) = delete;

  // The strip's whole picture (RGB32, the strip's size, `strip` in widget
  // coordinates), shown at once. False when the window cannot take it (no
  // native window yet, scaled pixels, another pixel layout); the caller
  // then scrolls the Qt way.
  bool Load(const QImage& picture, const QRect& strip);
  // Whether a picture is loaded for the strip as it is placed now.
  bool Loaded(const QRect& strip) const;
  // Moves the strip one pixel to the left and puts `column` (RGB32, one
  // pixel wide, the strip's height) at its right edge.
  void Step(const QImage& column);
  // Forgets the picture: the next step needs a Load first.
  void Invalidate() { loadedStrip_ = QRect(); }

 private:
  struct TServer;
  CX11Scroller(QWidget* widget, std::unique_ptr<TServer> server);
  bool Prepare(const QSize& size);
  void Put(const QImage& image, int x);
  void Show();

  QWidget* widget_;
  std::unique_ptr<TServer> server_;
  QRect loadedStrip_;  // in the widget
  QPoint windowAt_;    // the strip's top left in the top-level window
  unsigned long window_ = 0;
};
