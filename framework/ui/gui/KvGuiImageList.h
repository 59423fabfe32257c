#pragma once
// The shared 24 x 24 icon set (drawn here, no image files). Every index the
// windows use has an image: 0 clear, 1 copy, 2 print, 3 refresh, 4 favourite,
// 5 flag, 6 save, 7 new, 8 delete, 9 edit, 11-13 query selector, 16 options
// group, 17 favourites group, 134 notes, 149 tag, 154 folder, 156 report,
// 157 page, 159 report not allowed, 160 page without a name, 161 page not
// allowed, 162 report without a name, 163 favourites; the indexes between
// hold a neutral glyph. Emptied (NoButtonIcons), the list has no images and
// every index gives a null icon.

#include <QtGui/QIcon>
#include <QtCore/QHash>
#include <QtGui/QPixmap>

class KvGuiImageList {
 public:
  static constexpr int kSize = 24;
  static constexpr int kImageCount = 164;

  KvGuiImageList() = default;
  int Count() const { return cleared_ ? 0 : kImageCount; }
  bool IsEmpty() const { return Count() == 0; }
  // Removes every image.
  void Clear() {
    cleared_ = true;
    drawn_.clear();
  }
  // The image at `index`; null when out of range or the list was emptied.
  QPixmap Pixmap(int index) const;
  QIcon Icon(int index) const;

 private:
  // Images drawn once, on first use (a menu asks for the same few many times).
  mutable QHash<int, QPixmap> drawn_;
  bool cleared_ = false;
};
