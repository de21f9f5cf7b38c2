/*
 * A list model over the frame's page vector, held by reference. When the view asks for a picture,
 * data() calls Fetch, which reads the thumbnail bytes on this thread, records a fresh serial in
 * pending_ and hands the bytes to the decoder. The queued Decoded slot accepts a result only if
 * its serial is still the pending one, then caches the image by GUID and repaints that row. Reset
 * and Invalidate clear pending entries, so results already in flight are dropped.
 */
#include "images/thumbnailmodel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "common/filetypes.h"

namespace kelpo {

TThumbnailModel::TThumbnailModel(std::vector<TSmallImage>& images, QObject* parent)
    : QAbstractListModel(parent), images_(images), cache_(kCacheSize) {
  // Decoded is emitted on a pool thread; queuing runs the handler on this object's thread, where
  // images_ and cache_ are used.
  connect(&decoder_, &TThumbnailDecoder::Decoded, this, &TThumbnailModel::Decoded, Qt::QueuedConnection);
}

// serial_ is not reset, so a new request never reuses the serial of a decode still running.
void TThumbnailModel::Reset() {
  beginResetModel();
  cache_.clear();
  pending_.clear();
  endResetModel();
}

// The cache is keyed by GUID, so it stays valid when rows move.
void TThumbnailModel::Reordered() {
  beginResetModel();
  endResetModel();
}

void TThumbnailModel::PageChanged(int row) {
  const QModelIndex at = index(row);
  emit dataChanged(at, at);
}

void TThumbnailModel::Invalidate(const QString& guid) {
  cache_.remove(guid);
  pending_.remove(guid);  // a decode of the old bytes still running is dropped when it arrives
  const int row = RowOf(guid);
  if (row < 0) return;
  // "empty" makes the next paint read the thumbnail again.
  images_[row].Status = QStringLiteral("empty");
  PageChanged(row);
}

int TThumbnailModel::RowOf(const QString& guid) const {
  for (size_t i = 0; i < images_.size(); ++i)
    if (images_[i].Guid == guid) return static_cast<int>(i);
  return -1;
}

int TThumbnailModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(images_.size());
}

QVariant TThumbnailModel::data(const QModelIndex& index, int role) const {
  // Rows past the vector's end yield nothing.
  if (!index.isValid() || index.row() >= static_cast<int>(images_.size())) return {};
  const TSmallImage& im = images_[index.row()];
  if (role == Qt::DisplayRole) return Caption ? Caption(im) : im.FTypeString;
  if (role == Qt::ToolTipRole) return im.Annotation.isEmpty() ? QVariant() : QVariant(im.Annotation);
  if (role == Qt::SizeHintRole) return QSize(kCellWidth, kCellHeight);
  if (role == Qt::FontRole) {
    // Captions in Arial 8, small enough for "JPEG 12000x9000" under a thumbnail.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
  }
  if (role != Qt::DecorationRole) return {};
  // Fetch turns "empty" into "ok" or "no", so the checks below see the new status in the same
  // call.
  if (im.Status == QLatin1String("empty")) Fetch(index.row());
  if (im.Status == QLatin1String("no")) return Placeholder(im.FType, QFont());
  if (QImage* cached = cache_.object(im.Guid)) return *cached;
  // Fetch returns at once when a decode for this page is still pending, so repeated paints start
  // no duplicate requests.
  if (im.Status == QLatin1String("ok")) Fetch(index.row());  // dropped from the cache
  // Transparent until the decoded image arrives.
  QImage blank(kThumbSize, kThumbSize, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  return blank;
}

void TThumbnailModel::Fetch(int row) const {
  TSmallImage& im = images_[row];
  if (pending_.contains(im.Guid)) return;
  const QByteArray bytes = ReadSmall ? ReadSmall(im) : QByteArray();
  if (bytes.isEmpty()) {
    im.Status = QStringLiteral("no");
    return;
  }
  im.Status = QStringLiteral("ok");
  // Each request gets a new serial; only the latest per page is kept.
  pending_.insert(im.Guid, ++serial_);
  decoder_.Request(im.Guid, serial_, bytes, kThumbSize);
}

void TThumbnailModel::Decoded(const QString& guid, quint64 serial, const QImage& image) {
  const auto it = pending_.constFind(guid);
  if (it == pending_.constEnd() || *it != serial) return;  // reloaded or replaced meanwhile
  pending_.erase(it);
  const int row = RowOf(guid);
  if (row < 0) return;
  if (image.isNull()) {
    // Broken or oversized thumbnail bytes: the placeholder, as for a page without one.
    images_[row].Status = QStringLiteral("no");
  } else {
    // The cache owns the copy; at the default cost of 1 it holds 50 images before evicting.
    cache_.insert(guid, new QImage(image));
  }
  const QModelIndex at = this->index(row);
  emit dataChanged(at, at, {Qt::DecorationRole});
}

// Examples: 7 gives 0, 12 gives 5, 15 gives 8, 17 gives 9, 22 gives 3. Codes 0 to 6 and above 23
// give -1.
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
  // Made one pixel larger than the thumbnail so the border lines at row 0 and column 0 fit.
  QImage image(kThumbSize + 1, kThumbSize + 1, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.fillRect(0, 0, kThumbSize, kThumbSize, QPalette().color(QPalette::ToolTipBase));
  QFont font = baseFont;
  font.setPointSize(9);
  p.setFont(font);
  p.setPen(Qt::black);
  if (IsPictureType(fType)) {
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
