#include "platform/imaging/thumbnails.h"

#include <QSize>
#include <algorithm>
#include <cmath>

#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/orientation.h"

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

QByteArray MakeThumbnail(const QByteArray& bytes, int fType, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  const std::optional<ImageFormat> format = PictureFormat(fType);
  if (!format) return {};
  QSize full;
  QImage image;
  if (*format == ImageFormat::Jpeg) {
    // The camera's orientation turns the thumbnail and the measured size alike.
    const int orientation = JpegOrientation(bytes);
    image = Oriented(DecodeJpegScaled(bytes, kThumbnailSide, &full), orientation);
    full = OrientedSize(full, orientation);
  } else {
    image = DecodeImage(bytes, *format);
    full = image.size();
  }
  if (image.isNull()) return {};
  const QByteArray small = EncodeJpeg(
      image.scaled(thumbnailSize(full, kThumbnailSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 80);
  if (small.isEmpty()) return {};
  if (width) *width = full.width();
  if (height) *height = full.height();
  return small;
}

QImage DecodeThumbnail(const QByteArray& jpeg, int side) {
  QImage image = DecodeJpegScaled(jpeg, side, nullptr, kMaxThumbnailPixels);
  if (image.isNull() || (image.width() <= side && image.height() <= side)) return image;
  return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace kelpo
