#pragma once
// The page strip's items over the frame's ImagesAr. A thumbnail is read from the database the
// first time the view asks for its picture (ReadSmall, user-interface thread), decoded off
// that thread, and kept in a cache of 50; a page without a usable thumbnail shows a
// placeholder. Captions come from Caption.
#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QSet>
#include <functional>
#include <vector>

#include "images/smallimage.h"
#include "images/thumbnaildecoder.h"

namespace kelpo {

class TThumbnailModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int kThumbSize = 100;
  static constexpr int kCacheSize = 50;

  TThumbnailModel(std::vector<TSmallImage>& images, QObject* parent = nullptr);

  // The thumbnail bytes of a page; empty when none is stored or the read failed.
  std::function<QByteArray(const TSmallImage&)> ReadSmall;
  // The text under a thumbnail.
  std::function<QString(const TSmallImage&)> Caption;

  // The pages changed as a whole (reloaded or emptied): drops every thumbnail.
  void Reset();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The placeholder of a page with no thumbnail: "Нет данных" for pictures, else the type's icon.
  static QImage Placeholder(int fType, const QFont& font);
  // The icon of a non-picture type in the strip; -1 for none (pictures, 0, codes above 23).
  static int IconIndex(int fType);

  TThumbnailDecoder& Decoder() { return decoder_; }

 private:
  void Fetch(int row) const;
  void Decoded(int index, quint64 generation, const QImage& image);

  std::vector<TSmallImage>& images_;
  mutable QCache<int, QImage> cache_;
  mutable QSet<int> pending_;
  mutable TThumbnailDecoder decoder_;
  quint64 generation_ = 0;
};

}  // namespace kelpo
