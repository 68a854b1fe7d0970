#pragma once
// Small bitmap and screen helpers shared by the skinned windows and their
// controls. Skin bitmaps are read from disk at the moment of use, so a skin
// change shows at the next paint without any cache to flush.
//
// The masks follow the old raster-operation recipe: a mask is white where the
// image has the key colour and black elsewhere, and the image's key pixels are
// turned black, so that "target AND mask, then OR image" leaves the target
// showing through the key pixels.

#include <QImage>
#include <QString>

#include "downloadfolder.h"
#include "skinlayout.h"
#include "stringtable.h"

class QPainter;
class QWidget;

// Pure blue, the colour that is a hole in every window, button and slider.
constexpr COLORREF kKeyColor = 0xFF0000;
// Asks CreateMaskBitmap to take the key from a pixel of the image.
constexpr COLORREF kKeyFromPixel = 0xFF000000;

// "./Skins/" + current skin name + file, where file starts with "/".
QString SkinFilePath(const char* file);

// A copy of `image` in which every opaque pixel of the key colour is fully
// transparent, so whatever lies beneath shows through it.
QImage KeyedImage(const QImage& image, COLORREF key);

bool GetBitmapFileSize(const QString& path, int* width, int* height);

// Paints the bitmap file over the whole window, stretched (smoothly) from its
// own size; meant to be called from the window's paint event. False without a
// window or path, or when the file cannot be read (nothing is drawn).
bool PaintBitmapFile(QWidget* window, const QString& path);
// The same with a bitmap already read.
bool PaintBitmap(QWidget* window, const QImage& image);
// The same with one of the program's own bitmap resources.
bool PaintBitmapResource(QWidget* window, int resourceId);

// Builds the mask of `image` for `key` (or for the colour of the pixel at
// (x, y) when key is kKeyFromPixel) and blackens the image's key pixels.
bool CreateMaskBitmap(QImage* image, QImage* mask, COLORREF key, int x, int y);

// Draws the (sx, sy) part of `source` at (x, y) on `target`. Transparent: the
// target keeps its pixels where `mask` is white. `target` must paint on a
// QImage, as the raster operations exist only there.
void DrawMasked(QPainter& target, int x, int y, int width, int height, const QImage& source, int sx, int sy,
                const QImage& mask, bool transparent);

// Where a window of `size` asked to stand at `at` stands with all four edges
// on the screen that shows most of it (the primary screen when none shows
// any): a window that would reach past an edge is pulled back, and one
// larger than the screen stands at the screen's top left, so that its
// caption-less body can always be reached and dragged.
QPoint KeepOnScreen(QPoint at, QSize size);
// KeepOnScreen for callers that pass coordinates apart.
void ClampToScreen(int x, int y, int* xOut, int* yOut, int width, int height);
// A place read from the settings for a window of `size`, kept on screen;
// `fallback` (kept on screen too) when no screen would show any of the
// window there, as after a screen was taken away.
QPoint PlaceFromSettings(QPoint stored, QSize size, QPoint fallback);
