#include "images/thumbnailmodel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "common/filetypes.h"

namespace kelpo {

TThumbnailModel::TThumbnailModel(std::vector<TSmallImage>& images, QObject* parent)
    : QAbstractListModel(parent), images_(images), cache_(kCacheSize) {
  connect(&decoder_, &TThumbnailDecoder::Decoded, this, &TThumbnailModel::Decoded, Qt::QueuedConnection);
}

void TThumbnailModel::Reset() {
  beginResetModel();
  ++generation_;
  cache_.clear();
  pending_.clear();
  endResetModel();
}

int TThumbnailModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(images_.size());
}

QVariant TThumbnailModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(images_.size())) return {};
  const TSmallImage& im = images_[index.row()];
  if (role == Qt::DisplayRole) return Caption ? Caption(im) : im.FTypeString;
  if (role == Qt::ToolTipRole) return im.Annotation.isEmpty() ? QVariant() : QVariant(im.Annotation);
  if (role != Qt::DecorationRole) return {};
  if (im.Status == QLatin1String("empty")) Fetch(index.row());
  if (im.Status == QLatin1String("no")) return Placeholder(im.FType, QFont());
  if (QImage* cached = cache_.object(index.row())) return *cached;
  if (im.Status == QLatin1String("ok")) Fetch(index.row());  // dropped from the cache
  QImage blank(kThumbSize, kThumbSize, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  return blank;
}

void TThumbnailModel::Fetch(int row) const {
  if (pending_.contains(row)) return;
  TSmallImage& im = images_[row];
  const QByteArray bytes = ReadSmall ? ReadSmall(im) : QByteArray();
  if (bytes.isEmpty()) {
    im.Status = QStringLiteral("no");
    return;
  }
  im.Status = QStringLiteral("ok");
  pending_.insert(row);
  decoder_.Request(row, generation_, bytes, 1);  // thumbnails are always stored as JPEG
}

void TThumbnailModel::Decoded(int index, quint64 generation, const QImage& image) {
  if (generation != generation_ || index >= static_cast<int>(images_.size())) return;
  pending_.remove(index);
  if (image.isNull()) {
    // Broken thumbnail bytes: the placeholder, as for a page without one.
    images_[index].Status = QStringLiteral("no");
  } else {
    cache_.insert(index, new QImage(image.scaled(kThumbSize, kThumbSize, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation)));
  }
  const QModelIndex at = this->index(index);
  emit dataChanged(at, at, {Qt::DecorationRole});
}

int TThumbnailModel::IconIndex(int fType) {
  if (fType >= 7 && fType <= 9) return fType - 7;
  if (fType == 10 || fType == 22) return 3;
  if (fType == 11 || fType == 23) return 4;
  if (fType >= 12 && fType <= 15) return fType - 7;
  if (fType >= 16 && fType <= 18) return 9;
  if (fType >= 19 && fType <= 21) return 10;
  return -1;
}

QImage TThumbnailModel::Placeholder(int fType, const QFont& baseFont) {
  QImage image(kThumbSize + 1, kThumbSize + 1, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.fillRect(0, 0, kThumbSize, kThumbSize, QPalette().color(QPalette::ToolTipBase));
  QFont font = baseFont;
  font.setPointSize(9);
  p.setFont(font);
  p.setPen(Qt::black);
  if (fType >= 1 && fType <= 6) {
    const QString text = QStringLiteral("Нет данных");
    const QFontMetrics fm(font);
    const int x = (kThumbSize - fm.horizontalAdvance(text)) / 2;
    const int y = (kThumbSize - fm.height()) / 2;
    p.drawText(QRect(x, y, fm.horizontalAdvance(text), fm.height()), Qt::AlignCenter, text);
  } else if (IconIndex(fType) >= 0) {
    // A 64 by 64 sheet with the type's extension stands for the type's icon.
    const QRect icon(18, 18, 64, 64);
    p.fillRect(icon, Qt::white);
    p.drawRect(icon.adjusted(0, 0, -1, -1));
    p.drawText(icon, Qt::AlignCenter, FileTypeExt(fType));
  }
  p.drawLine(kThumbSize, 0, 0, 0);
  p.drawLine(0, 0, 0, kThumbSize);
  return image;
}

}  // namespace kelpo
