#include "platform/imaging/thumbnails.h"

#include <QSize>
#include <algorithm>
#include <cmath>

#include "platform/imaging/imageencoders.h"
#include "platform/imaging/gifcodec.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/orientation.h"
#include "platform/imaging/pngcodec.h"
#include "platform/imaging/rowsink.h"
#include "platform/imaging/tiffcodec.h"

namespace kelpo {
namespace {

// The longer side becomes side; the other keeps the proportion and at least 1 pixel.
QSize thumbnailSize(QSize full, int side) {
  if (full.width() == full.height()) return {side, side};
  if (full.height() > full.width())
    return {std::max(1, int(std::lround(double(full.width()) * side / full.height()))), side};
  return {side, std::max(1, int(std::lround(double(full.height()) * side / full.width())))};
}

}  // namespace

std::optional<ImageFormat> PictureFormat(int fType) {
  switch (fType) {
    case 1:
    case 2: return ImageFormat::Jpeg;
    case 3: return ImageFormat::Gif;
    case 4: return ImageFormat::Png;
    case 5:
    case 6: return ImageFormat::Tiff;
    default: return std::nullopt;
  }
}

QByteArray MakeThumbnail(const QByteArray& bytes, int fType, QSize* size) {
  if (size) *size = QSize(0, 0);
  const std::optional<ImageFormat> format = PictureFormat(fType);
  if (!format) return {};
  // Rows are averaged into the thumbnail's own cells as they come, so memory follows the
  // thumbnail and the rows' width, never the picture's area; a JPEG comes at its DCT scale first.
  TReducingSink sink(kThumbnailSide);
  const TDecodeLimits limits{kMaxDecodedPixels, kThumbnailDecodeMemory};
  bool read = false;
  switch (*format) {
    case ImageFormat::Jpeg: read = ReadJpegRows(bytes, kThumbnailSide, sink, limits); break;
    case ImageFormat::Png: read = ReadPngRows(bytes, sink, limits); break;
    case ImageFormat::Tiff: read = ReadTiffRows(bytes, sink, limits); break;
    case ImageFormat::Gif: read = ReadGifRows(bytes, sink, limits); break;
  }
  // The camera's orientation turns the thumbnail and the measured size alike.
  const int orientation = *format == ImageFormat::Jpeg ? JpegOrientation(bytes) : 1;
  QImage image = read ? Oriented(sink.Result(), orientation) : QImage();
  if (image.isNull()) return {};
  const QSize full = OrientedSize(sink.Layout().ShownFull(), orientation);
  // Only a picture smaller than the thumbnail (or a DCT scale's rounding) is scaled here.
  const QSize target = thumbnailSize(full, kThumbnailSide);
  if (image.size() != target) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QByteArray small = EncodeJpeg(image, 80);
  if (small.isEmpty()) return {};
  if (size) *size = full;
  return small;
}

qint64 ThumbnailMemoryBound(const QByteArray& head, qint64 fileSize, int fType) {
  const std::optional<ImageFormat> format = PictureFormat(fType);
  if (!format) return fileSize;
  // The decoders' buffers, as each format's header tells them; any header that cannot be
  // read here counts at the most the decoders accept.
  qint64 buffers = kThumbnailDecodeMemory;
  switch (*format) {
    case ImageFormat::Jpeg: {
      const qint64 whole = JpegWholePictureBytes(head);
      if (whole >= 0) buffers = whole + qint64(JpegSize(head).width()) * 32;
      break;
    }
    case ImageFormat::Png:
      if (const QSize size = PngSize(head); size.isValid()) buffers = qint64(size.width()) * 16 + (qint64(1) << 20);
      break;
    case ImageFormat::Tiff:
      // libtiff also reads a compressed strip whole, which the file's size bounds.
      if (const qint64 reading = TiffReadingBytes(head); reading >= 0) buffers = reading + fileSize;
      break;
    case ImageFormat::Gif:
      if (GifSize(head).isValid()) buffers = qint64(1) << 20;
      break;
  }
  return fileSize + std::min(buffers, kThumbnailDecodeMemory + (*format == ImageFormat::Tiff ? fileSize : 0)) +
         kThumbnailOverhead;
}

qint64 ThumbnailMemoryBound(QIODevice& file, int fType) {
  if (!file.seek(0)) return ThumbnailMemoryBound(QByteArray(), file.size(), fType);
  const QByteArray head = file.read(kThumbnailHeadBytes);
  if (PictureFormat(fType) != ImageFormat::Tiff) return ThumbnailMemoryBound(head, file.size(), fType);
  // The directory where it lies: the page costs what it is, never the worst case.
  const qint64 reading = TiffFileReadingBytes(file);
  if (reading < 0) return ThumbnailMemoryBound(head, file.size(), fType);
  return file.size() + std::min(reading, kThumbnailDecodeMemory + file.size()) + kThumbnailOverhead;
}

QImage DecodeThumbnail(const QByteArray& jpeg, int side) {
  QImage image = DecodeJpegScaled(jpeg, side, nullptr, kMaxThumbnailPixels);
  if (image.isNull() || (image.width() <= side && image.height() <= side)) return image;
  return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace kelpo
