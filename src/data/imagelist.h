#pragma once
// A list of pictures of one size that screens refer to by number. Numbers are stable: a
// picture keeps its index, and an index without a picture gives a null icon.
#include <QIcon>
#include <QPixmap>
#include <functional>
#include <vector>

class QPainter;

namespace kelpo {

class TImageList {
 public:
  using Painter = std::function<void(QPainter&, const QSize&)>;

  TImageList(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  QSize Size() const { return QSize(width_, height_); }
  // One more than the highest index that has a picture.
  int Count() const { return static_cast<int>(painters_.size()); }

  // Sets the picture at index, drawn on a transparent square of the list's size when first asked.
  void SetPicture(int index, Painter paint);
  bool HasPicture(int index) const;
  // Null when index has no picture.
  QIcon Icon(int index) const;
  QPixmap Pixmap(int index) const;

 private:
  int width_;
  int height_;
  std::vector<Painter> painters_;
  mutable std::vector<QPixmap> cache_;
};

}  // namespace kelpo
