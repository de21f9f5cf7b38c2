/*
 * Dispatches every operation (sizing, whole decoding, reduced decoding, frame walking, counting
 * and the diagnosis of a failure) by the caller's ImageFormat to the JPEG, PNG, GIF and TIFF
 * codecs. Reduced decodes stream the codecs' rows into a TReducingSink, through a TRegionSink when
 * only a region is wanted, so the whole picture never exists at once; GIF is the exception, drawn
 * whole by DecodeGif and then fed row by row. Two gates are shared by all formats:
 * PixelCountAllowed caps the pixel count, and FullDecodeMemory re-reads /proc/meminfo on each
 * call. Nothing is kept between calls.
 */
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

// Both sides must be positive before they are multiplied; 16384 x 16384 = 2^28 passes, 16385 x
// 16384 is refused.
bool PixelCountAllowed(qint64 width, qint64 height) {
  return width > 0 && height > 0 && width * height <= kMaxDecodedPixels;
}

qint64 FullDecodeMemory() {
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  // Read anew on each call, so the figure follows the memory free right now.
  if (meminfo.open(QIODevice::ReadOnly)) {
    // "MemAvailable:   12345678 kB"
    for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
      if (!line.startsWith("MemAvailable:")) continue;
      // mid(13) drops the "MemAvailable:" label, trimmed() leaves "12345678 kB", and the first
      // space-separated field is the number; a field that does not parse gives 0, which the next
      // check skips. 12345678 kB gives 12345678 * 1024 / 2 = 6320987136 bytes.
      const qint64 kb = line.mid(13).trimmed().split(' ').value(0).toLongLong();
      if (kb > 0) return kb * 1024 / 2;
    }
  }
  // Reached when the file cannot be opened, has no such line, or its figure is not positive.
  return kThumbnailDecodeMemory;  // no figure: what a thumbnail may take is safe
}

QSize PictureSize(const QByteArray& bytes, ImageFormat format) {
  QSize size;
  switch (format) {
    case ImageFormat::Jpeg: return JpegSize(bytes);
    case ImageFormat::Png: return PngSize(bytes);
    case ImageFormat::Gif: return GifSize(bytes);
    // The TIFF size arrives through the out-parameter; size starts invalid, so it stays invalid
    // when TiffReadingBytes does not set it.
    case ImageFormat::Tiff: TiffReadingBytes(bytes, &size); return size;
  }
  return {};
}

bool FitsFullSize(QSize size) {
  return PixelCountAllowed(size.width(), size.height()) &&
         qint64(size.width()) * size.height() * 4 <= FullDecodeMemory();
}

// Checks go from the header to format-specific costs; the first that explains the failure wins,
// and Damaged is the answer when none does.
TPictureTrouble WhyNotDecoded(const QByteArray& bytes, ImageFormat format) {
  const QSize size = PictureSize(bytes, format);
  if (!size.isValid()) return TPictureTrouble::Damaged;
  if (!PixelCountAllowed(size.width(), size.height())) return TPictureTrouble::TooLarge;
  // A JPEG whose header passes the pixel cap can still need more than the thumbnail memory for
  // libjpeg's own store.
  if (format == ImageFormat::Jpeg && JpegWholePictureBytes(bytes) > kThumbnailDecodeMemory) return TPictureTrouble::TooLarge;
  // A 1000 x 1000 GIF screen needs 1000 * 1000 * 4 * 3 = 12000000 bytes of buffers; the cost walk
  // then sums every frame's decoded lines plus a screen per frame.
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
    // JPEG and PNG hold frame 0 only; a JPEG is turned as its orientation tag says before it is
    // returned.
    case ImageFormat::Jpeg: return frame == 0 ? Oriented(DecodeJpeg(bytes), JpegOrientation(bytes)) : QImage();
    case ImageFormat::Png: return frame == 0 ? DecodePng(bytes) : QImage();
    case ImageFormat::Tiff: return DecodeTiff(bytes, frame);
    case ImageFormat::Gif: return DecodeGif(bytes, frame);
  }
  return {};
}

namespace {

// The rectangle of the stored pixels that shows as shown (a rectangle of the picture as the
// orientation tag turns it); stored is the stored picture's size.
QRect StoredRect(const QRect& shown, QSize stored, int orientation) {
  // Maps a rectangle of the shown picture back onto the stored one. With a 400 x 300 stored
  // picture and orientation 6, shown (0, 0, 100, 50) becomes (0, 300 - 0 - 100, 50, 100) = (0,
  // 200, 50, 100); orientations 5 to 8 swap width and height, any other value leaves the rectangle
  // as it is.
  const int W = stored.width(), H = stored.height();
  const int x = shown.x(), y = shown.y(), w = shown.width(), h = shown.height();
  switch (orientation) {
    case 2: return {W - x - w, y, w, h};
    case 3: return {W - x - w, H - y - h, w, h};
    case 4: return {x, H - y - h, w, h};
    case 5: return {y, x, h, w};
    case 6: return {y, H - x - w, h, w};
    case 7: return {W - y - h, H - x - w, h, w};
    case 8: return {W - y - h, x, h, w};
    default: return shown;
  }
}

}  // namespace

QImage DecodeFrameReduced(const QByteArray& bytes, ImageFormat format, int frame, QSize box) {
  return DecodeRegionReduced(bytes, format, frame, QRect(), box);
}

QImage DecodeRegionReduced(const QByteArray& bytes, ImageFormat format, int frame, const QRect& region, QSize box,
                           QSize* shown) {
  if (shown) *shown = QSize();
  // A null QRect asks for the whole frame; a non-null one with no area is refused, as is an empty
  // box.
  if (bytes.isEmpty() || frame < 0 || box.isEmpty() || (!region.isNull() && region.isEmpty())) return {};
  const TDecodeLimits limits{kMaxDecodedPixels, FullDecodeMemory()};
  // Only the region's rows and columns go on to the reduction; the whole picture when none.
  const auto read = [&region, shown](TReducingSink& reducer, const std::function<bool(TRowSink&)>& decode) {
    bool done;
    if (region.isNull()) {
      done = decode(reducer);
      if (shown && reducer.Layout().channels) *shown = reducer.Layout().ShownFull();
    } else {
      TRegionSink part(region, reducer);
      done = decode(part);
      if (shown && part.Outer().channels) *shown = part.Outer().ShownFull();
    }
    return done;
  };
  try {
    switch (format) {
      case ImageFormat::Jpeg: {
        if (frame != 0) return {};
        const int orientation = JpegOrientation(bytes);
        const QSize stored = JpegSize(bytes);
        if (!stored.isValid()) return {};
        // Taken from the header alone, before any row is decoded.
        if (shown) *shown = OrientedSize(stored, orientation);
        // The box is given in shown orientation; when the tag swaps sides the stored picture must
        // fit the transposed box.
        const QSize storedBox = OrientationSwapsSides(orientation) ? box.transposed() : box;
        const QRect storedRegion = region.isNull() ? QRect(QPoint(0, 0), stored)
                                                   : StoredRect(region, stored, orientation) & QRect(QPoint(0, 0), stored);
        if (storedRegion.isEmpty()) return {};
        // The DCT scale that still gives the reduced region's cells at least a pixel each.
        const double scale = std::min({1.0, double(storedBox.width()) / storedRegion.width(),
                                       double(storedBox.height()) / storedRegion.height()});
        const int longSide = int(std::ceil(std::max(stored.width(), stored.height()) * scale));
        TReducingSink sink(storedBox);
        TRegionSink part(storedRegion, sink);
        TRowSink& target = region.isNull() ? static_cast<TRowSink&>(sink) : part;
        // The reduction is made in stored orientation and turned only at the end.
        return ReadJpegRows(bytes, longSide, target, limits) ? Oriented(sink.Result(), orientation) : QImage();
      }
      case ImageFormat::Png: {
        if (frame != 0) return {};
        TReducingSink sink(box);
        return read(sink, [&](TRowSink& to) { return ReadPngRows(bytes, to, limits); }) ? sink.Result() : QImage();
      }
      case ImageFormat::Tiff: {
        TReducingSink sink(box);
        TTiffPageReader reader(bytes);
        return read(sink, [&](TRowSink& to) { return reader.Read(frame, to, limits); }) ? sink.Result() : QImage();
      }
      case ImageFormat::Gif: {
        // Converted to RGBA8888 so the rows match the 4-channel layout given to Begin; a null
        // frame stays null.
        QImage whole = DecodeGif(bytes, frame).convertToFormat(QImage::Format_RGBA8888);
        if (shown) *shown = whole.size();
        if (!region.isNull()) {
          // The region is clipped to the whole frame; nothing left of it gives null.
          const QRect part = region & whole.rect();
          whole = part.isEmpty() ? QImage() : whole.copy(part);
        }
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
      // At least one page is tried, so a TIFF reporting no pages still hands visit one result.
      const int pages = std::max(1, reader.PageCount());
      for (int i = 0; i < pages; ++i)
        if (!visit(reader.Decode(i))) return;
      return;
    }
    default: visit(DecodeImage(bytes, format)); return;
  }
}

int CountFrames(const QByteArray& bytes, ImageFormat format) {
  // Empty bytes count 0 for every format, before any format-specific check.
  if (bytes.isEmpty()) return 0;
  switch (format) {
    case ImageFormat::Tiff: return CountTiffPages(bytes);
    case ImageFormat::Gif: return CountGifFrames(bytes);
    default: return 1;
  }
}

}  // namespace kelpo
