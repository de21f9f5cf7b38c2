/*
 * Keeps one drawing function per index and draws it only when its pixmap is first asked for,
 * caching the result. SetPicture clears that index's cache, so the next Pixmap or Icon call
 * redraws it with the new painter.
 */
#include "data/imagelist.h"

#include <QPainter>

namespace kelpo {

TImageList::TImageList(int width, int height) : width_(width), height_(height) {}

void TImageList::SetPicture(int index, Painter paint) {
  if (index < 0) return;
  if (index >= Count()) {
    // painters_ and cache_ grow together and stay the same length. Setting index 5 on an empty
    // list makes six entries, and 0 to 4 have no painter.
    painters_.resize(static_cast<size_t>(index) + 1);
    cache_.resize(painters_.size());
  }
  painters_[static_cast<size_t>(index)] = std::move(paint);
  cache_[static_cast<size_t>(index)] = QPixmap();
}

bool TImageList::HasPicture(int index) const {
  return index >= 0 && index < Count() && painters_[static_cast<size_t>(index)] != nullptr;
}

QPixmap TImageList::Pixmap(int index) const {
  if (!HasPicture(index)) return QPixmap();
  QPixmap& cached = cache_[static_cast<size_t>(index)];
  // A null cached pixmap means this index has not been drawn since its painter was last set.
  if (cached.isNull()) {
    QImage image(width_, height_, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    painters_[static_cast<size_t>(index)](p, Size());
    p.end();
    cached = QPixmap::fromImage(image);
  }
  return cached;
}

QIcon TImageList::Icon(int index) const {
  const QPixmap pixmap = Pixmap(index);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace kelpo
