#pragma once
// The page strip's items over the frame's ImagesAr. A thumbnail is read from the database the
// first time the view asks for its picture (ReadSmall, user-interface thread), decoded and
// fitted to the cell off that thread, and kept in a cache of 50 keyed by the page's GUID (rows
// shift when pages move or go); a page without a usable thumbnail shows a placeholder.
// Captions come from Caption.
#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QHash>
#include <functional>
#include <vector>

#include "images/smallimage.h"
#include "images/thumbnaildecoder.h"

namespace kelpo {

class TThumbnailModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int kThumbSize = 100;
  // Every cell has this size whatever its page: the view sizes all cells like the first one,
  // and a thumbnail or caption larger than that one would be cut.
  static constexpr int kCellWidth = kThumbSize + 9;
  static constexpr int kCellHeight = kThumbSize + 24;
  static constexpr int kCacheSize = 50;

  TThumbnailModel(std::vector<TSmallImage>& images, QObject* parent = nullptr);

  // The thumbnail bytes of a page; empty when none is stored or the read failed.
  std::function<QByteArray(const TSmallImage&)> ReadSmall;
  // The text under a thumbnail.
  std::function<QString(const TSmallImage&)> Caption;

  // The pages changed as a whole (reloaded or emptied): drops every thumbnail.
  void Reset();
  // The same pages in a new order: thumbnails are kept.
  void Reordered();
  // The page's caption or size changed.
  void PageChanged(int row);
  // The page's stored thumbnail was replaced: it is read again when next drawn.
  void Invalidate(const QString& guid);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The placeholder of a page with no thumbnail: "Нет данных" for pictures, else the type's icon.
  static QImage Placeholder(int fType, const QFont& font);
  // The icon of a non-picture type in the strip; -1 for none (pictures, 0, codes above 23).
  static int IconIndex(int fType);

  TThumbnailDecoder& Decoder() { return decoder_; }

 private:
  void Fetch(int row) const;
  void Decoded(const QString& guid, quint64 serial, const QImage& image);
  int RowOf(const QString& guid) const;

  std::vector<TSmallImage>& images_;
  mutable QCache<QString, QImage> cache_;
  // Decodes on their way, by page: the serial of the request whose result is wanted.
  mutable QHash<QString, quint64> pending_;
  mutable TThumbnailDecoder decoder_;
  mutable quint64 serial_ = 0;
};

}  // namespace kelpo
