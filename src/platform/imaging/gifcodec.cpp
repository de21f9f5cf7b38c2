#include "platform/imaging/gifcodec.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {
namespace {

// Walks the byte layout without decoding; every read is bounds-checked.
class GifWalker {
 public:
  explicit GifWalker(const QByteArray& bytes) : bytes_(bytes) {}

  bool firstFrameComplete() {
    if (!bytes_.startsWith("GIF87a") && !bytes_.startsWith("GIF89a")) return false;
    pos_ = 10;  // signature, width, height
    int packed = byte();
    if (packed < 0 || !skip(2) || !skipColourTable(packed)) return false;
    for (;;) {
      switch (byte()) {
        case 0x21:  // extension: label, then sub-blocks
          if (byte() < 0 || !skipSubBlocks()) return false;
          break;
        case 0x2C:  // image: position and size, flags, colour table, code size, data
          if (!skip(8) || (packed = byte()) < 0 || !skipColourTable(packed) || byte() < 0) return false;
          return skipSubBlocks();
        default:  // trailer before any image, unknown block or end of data
          return false;
      }
    }
  }

 private:
  int byte() { return pos_ < bytes_.size() ? uchar(bytes_[pos_++]) : -1; }
  bool skip(qsizetype n) {
    pos_ += n;
    return pos_ <= bytes_.size();
  }
  bool skipColourTable(int packed) { return !(packed & 0x80) || skip(3 * (qsizetype(2) << (packed & 7))); }
  bool skipSubBlocks() {
    for (int size = byte(); size != 0; size = byte())
      if (size < 0 || !skip(size)) return false;
    return true;
  }

  const QByteArray& bytes_;
  qsizetype pos_ = 0;
};

}  // namespace

int ForEachGifFrame(const QByteArray& bytes, const std::function<bool(const QImage&)>& visit) {
  if (!GifWalker(bytes).firstFrameComplete()) return 0;
  QByteArray copy = bytes;  // QBuffer wants a non-const array; the copy shares the data
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  const QSize size = reader.size();
  if (size.isValid() && !PixelCountAllowed(size.width(), size.height())) return 0;
  int count = 0;
  QImage image;
  while (reader.read(&image)) {
    ++count;
    if (!visit(image)) break;
  }
  return count;
}

QImage DecodeGif(const QByteArray& bytes, int frame) {
  QImage found;
  if (frame < 0) return found;
  int at = 0;
  ForEachGifFrame(bytes, [&](const QImage& image) {
    if (at++ < frame) return true;
    found = image;
    return false;
  });
  return found;
}

int CountGifFrames(const QByteArray& bytes) {
  if (!GifWalker(bytes).firstFrameComplete()) return 0;
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  return std::max(1, reader.imageCount());
}

}  // namespace kelpo
