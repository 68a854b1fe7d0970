#include "x11scroller.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

namespace {

// The server's layout of a 32-bit pixel must be QImage's RGB32 (blue in the
// lowest byte), so pictures go up without conversion.
bool TakesRgb32(xcb_connection_t* connection, const xcb_screen_t* screen, uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool wide = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) wide = f.data->bits_per_pixel == 32;
  if (!wide) return false;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual)
        return v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
  return false;
}

}  // namespace

struct CX11Scroller::TServer {
  xcb_connection_t* connection = nullptr;
  const xcb_screen_t* screen = nullptr;
  uint8_t depth = 0;  // of the window, and so of the pixmap
  xcb_pixmap_t pixmap = 0;
  xcb_gcontext_t gc = 0;
  QSize size;

  ~TServer() { Free(); }
  void Free() {
    if (gc) xcb_free_gc(connection, gc);
    if (pixmap) xcb_free_pixmap(connection, pixmap);
    gc = pixmap = 0;
    size = QSize();
  }
};

std::unique_ptr<CX11Scroller> CX11Scroller::Make(QWidget* widget) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return nullptr;
  auto server = std::make_unique<TServer>();
  server->connection = x11->connection();
  server->screen = xcb_setup_roots_iterator(xcb_get_setup(server->connection)).data;
  if (!server->screen) return nullptr;
  return std::unique_ptr<CX11Scroller>(new CX11Scroller(widget, std::move(server)));
}

CX11Scroller::CX11Scroller(QWidget* widget, std::unique_ptr<TServer> server)
    : widget_(widget), server_(std::move(server)) {}

CX11Scroller::~CX11Scroller() = default;

bool CX11Scroller::Loaded(const QRect& strip) const {
  return loadedStrip_.isValid() && strip == loadedStrip_ && widget_->window()->internalWinId() == window_ &&
         widget_->mapTo(widget_->window(), strip.topLeft()) == windowAt_ && widget_->devicePixelRatioF() == 1.0;
}

bool CX11Scroller::Load(const QImage& picture, const QRect& strip) {
  loadedStrip_ = QRect();
  // Scaled windows have more device pixels than the strip: Qt scrolls them.
  if (widget_->devicePixelRatioF() != 1.0 || picture.format() != QImage::Format_RGB32 ||
      picture.size() != strip.size() || strip.isEmpty())
    return false;
  if (!Prepare(strip.size())) return false;
  windowAt_ = widget_->mapTo(widget_->window(), strip.topLeft());
  Put(picture, 0);
  Show();
  loadedStrip_ = strip;
  return true;
}

// A pixmap of the strip's size and the window's depth; the window is asked
// its depth once (a round trip) each time it is a new native window.
bool CX11Scroller::Prepare(const QSize& size) {
  TServer& s = *server_;
  const unsigned long window = widget_->window()->internalWinId();
  if (!window) return false;
  if (window != window_) {
    window_ = 0;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(s.connection, xcb_get_geometry(s.connection, window), nullptr);
    if (!geometry) return false;
    uint8_t depth = geometry->depth;
    free(geometry);
    if (!TakesRgb32(s.connection, s.screen, depth)) return false;
    if (depth != s.depth) s.Free();
    s.depth = depth;
    window_ = window;
  }
  if (s.pixmap && s.size == size) return true;
  s.Free();
  s.pixmap = xcb_generate_id(s.connection);
  xcb_create_pixmap(s.connection, s.depth, s.pixmap, s.screen->root, size.width(), size.height());
  s.gc = xcb_generate_id(s.connection);
  // No exposure events for the copies: the pixmap is never obscured, and
  // the window's own exposes come to Qt as usual.
  const uint32_t noExposures = 0;
  xcb_create_gc(s.connection, s.gc, s.pixmap, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  s.size = size;
  return true;
}

// Uploads in bands that each fit in one request.
void CX11Scroller::Put(const QImage& image, int x) {
  TServer& s = *server_;
  const int line = static_cast<int>(image.bytesPerLine());
  const int request = static_cast<int>(xcb_get_maximum_request_length(s.connection)) * 4 - 64;
  const int rows = std::max(1, request / std::max(line, 1));
  for (int y = 0; y < image.height(); y += rows) {
    const int band = std::min(rows, image.height() - y);
    xcb_put_image(s.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, s.pixmap, s.gc, image.width(), band, x, y, 0, s.depth,
                  band * line, image.constScanLine(y));
  }
}

void CX11Scroller::Show() {
  TServer& s = *server_;
  xcb_copy_area(s.connection, s.pixmap, window_, s.gc, 0, 0, windowAt_.x(), windowAt_.y(), s.size.width(),
                s.size.height());
  xcb_flush(s.connection);
}

void CX11Scroller::Step(const QImage& column) {
  TServer& s = *server_;
  const int width = s.size.width();
  if (width > 1) xcb_copy_area(s.connection, s.pixmap, s.pixmap, s.gc, 1, 0, 0, 0, width - 1, s.size.height());
  Put(column, width - 1);
  Show();
}
