#include "platform/imaging/imagedecoder.h"

#include "platform/imaging/gifcodec.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/pngcodec.h"
#include "platform/imaging/tiffcodec.h"

namespace kelpo {

bool PixelCountAllowed(qint64 width, qint64 height) {
  return width > 0 && height > 0 && width * height <= kMaxDecodedPixels;
}

QImage DecodeImage(const QByteArray& bytes, ImageFormat format) {
  if (bytes.isEmpty()) return {};
  switch (format) {
    case ImageFormat::Jpeg: return DecodeJpeg(bytes);
    case ImageFormat::Png: return DecodePng(bytes);
    case ImageFormat::Tiff: return DecodeTiff(bytes);
    case ImageFormat::Gif: return DecodeGif(bytes);
  }
  return {};
}

int CountFrames(const QByteArray& bytes, ImageFormat format) {
  if (bytes.isEmpty()) return 0;
  switch (format) {
    case ImageFormat::Tiff: return CountTiffPages(bytes);
    case ImageFormat::Gif: return CountGifFrames(bytes);
    default: return 1;
  }
}

}  // namespace kelpo
