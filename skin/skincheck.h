#pragma once
// Whether a skin can be put in force as a whole, asked before anything of
// the skin in force changes. A skinned window takes its size and its shape
// from its background, so a skin is usable only when every window that is
// shown at all can be seen, reached and dragged:
// - its name is usable (CSkinFolders) and its layout file reads;
// - the main and the mini window have their backgrounds (the other windows
//   fall back to the program's own look, or do not open, without theirs);
// - every background the skin holds reads as a whole bitmap (not a pipe,
//   not cut short, not larger than a skin may be) and keeps a face: at
//   least kMinOpaquePercent of its pixels are not the key colour, and it is
//   at least kMinSide pixels either way.
// A skin that fails is not applied, and so never stored.

#include <QImage>
#include <string>

class CSkinCheck {
 public:
  static constexpr int kMinOpaquePercent = 25;
  static constexpr int kMinSide = 16;

  // The skin's layout text into `layout` (when given) when it is usable.
  static bool Usable(const std::string& skin, std::string* layout = nullptr);
  // Whether a background leaves its window a face to see and hold.
  static bool HasFace(const QImage& background);
};
