#include "platform/imaging/imagedecoder.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/imaging/gifcodec.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/orientation.h"
#include "platform/imaging/pngcodec.h"
#include "platform/imaging/rowsink.h"
#include "platform/imaging/tiffcodec.h"

namespace kelpo {

bool PixelCountAllowed(qint64 width, qint64 height) {
  return width > 0 && height > 0 && width * height <= kMaxDecodedPixels;
}

qint64 FullDecodeMemory() {
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  if (meminfo.open(QIODevice::ReadOnly)) {
    // "MemAvailable:   12345678 kB"
    for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
      if (!line.startsWith("MemAvailable:")) continue;
      const qint64 kb = line.mid(13).trimmed().split(' ').value(0).toLongLong();
      if (kb > 0) return kb * 1024 / 2;
    }
  }
  return kThumbnailDecodeMemory;  // no figure: what a thumbnail may take is safe
}

QSize PictureSize(const QByteArray& bytes, ImageFormat format) {
  QSize size;
  switch (format) {
    case ImageFormat::Jpeg: return JpegSize(bytes);
    case ImageFormat::Png: return PngSize(bytes);
    case ImageFormat::Gif: return GifSize(bytes);
    case ImageFormat::Tiff: TiffReadingBytes(bytes, &size); return size;
  }
  return {};
}

bool FitsFullSize(QSize size) {
  return PixelCountAllowed(size.width(), size.height()) &&
         qint64(size.width()) * size.height() * 4 <= FullDecodeMemory();
}

TPictureTrouble WhyNotDecoded(const QByteArray& bytes, ImageFormat format) {
  const QSize size = PictureSize(bytes, format);
  if (!size.isValid()) return TPictureTrouble::Damaged;
  if (!PixelCountAllowed(size.width(), size.height())) return TPictureTrouble::TooLarge;
  if (format == ImageFormat::Jpeg && JpegWholePictureBytes(bytes) > kThumbnailDecodeMemory) return TPictureTrouble::TooLarge;
  if (format == ImageFormat::Gif &&
      (GifFramesMemory(size) > FullDecodeMemory() || GifDecodeCost(bytes) > kMaxDecodedPixels))
    return TPictureTrouble::TooLarge;
  if (format == ImageFormat::Tiff && !TiffKindReadable(bytes)) return TPictureTrouble::Unsupported;
  return TPictureTrouble::Damaged;
}

QImage DecodeImage(const QByteArray& bytes, ImageFormat format) { return DecodeFrame(bytes, format, 0); }

QImage DecodeFrame(const QByteArray& bytes, ImageFormat format, int frame) {
  if (bytes.isEmpty() || frame < 0) return {};
  switch (format) {
    case ImageFormat::Jpeg: return frame == 0 ? Oriented(DecodeJpeg(bytes), JpegOrientation(bytes)) : QImage();
    case ImageFormat::Png: return frame == 0 ? DecodePng(bytes) : QImage();
    case ImageFormat::Tiff: return DecodeTiff(bytes, frame);
    case ImageFormat::Gif: return DecodeGif(bytes, frame);
  }
  return {};
}

QImage DecodeFrameReduced(const QByteArray& bytes, ImageFormat format, int frame, QSize box) {
  if (bytes.isEmpty() || frame < 0 || box.isEmpty()) return {};
  const TDecodeLimits limits{kMaxDecodedPixels, FullDecodeMemory()};
  try {
    switch (format) {
      case ImageFormat::Jpeg: {
        if (frame != 0) return {};
        const int orientation = JpegOrientation(bytes);
        const QSize stored = JpegSize(bytes);
        if (!stored.isValid()) return {};
        const QSize storedBox = OrientationSwapsSides(orientation) ? box.transposed() : box;
        // The DCT scale that still gives at least the reduced picture's longer side.
        const double scale = std::min({1.0, double(storedBox.width()) / stored.width(),
                                       double(storedBox.height()) / stored.height()});
        const int longSide = int(std::ceil(std::max(stored.width(), stored.height()) * scale));
        TReducingSink sink(storedBox);
        return ReadJpegRows(bytes, longSide, sink, limits) ? Oriented(sink.Result(), orientation) : QImage();
      }
      case ImageFormat::Png: {
        if (frame != 0) return {};
        TReducingSink sink(box);
        return ReadPngRows(bytes, sink, limits) ? sink.Result() : QImage();
      }
      case ImageFormat::Tiff: {
        TReducingSink sink(box);
        return TTiffPageReader(bytes).Read(frame, sink, limits) ? sink.Result() : QImage();
      }
      case ImageFormat::Gif: {
        const QImage whole = DecodeGif(bytes, frame).convertToFormat(QImage::Format_RGBA8888);
        if (whole.isNull()) return {};
        TReducingSink sink(box);
        if (!sink.Begin({whole.size(), whole.size(), 4})) return {};
        for (int y = 0; y < whole.height(); ++y) sink.Put(y, whole.constScanLine(y), whole.width(), 0, 1);
        return sink.Result();
      }
    }
  } catch (const std::bad_alloc&) {
  }
  return {};
}

void ForEachFrame(const QByteArray& bytes, ImageFormat format, const std::function<bool(const QImage&)>& visit) {
  switch (format) {
    case ImageFormat::Gif:
      // Each frame is drawn over the ones before it: read once, in order.
      if (ForEachGifFrame(bytes, visit) == 0) visit(QImage());
      return;
    case ImageFormat::Tiff: {
      // One walk along the file's pages.
      TTiffPageReader reader(bytes);
      const int pages = std::max(1, reader.PageCount());
      for (int i = 0; i < pages; ++i)
        if (!visit(reader.Decode(i))) return;
      return;
    }
    default: visit(DecodeImage(bytes, format)); return;
  }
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
