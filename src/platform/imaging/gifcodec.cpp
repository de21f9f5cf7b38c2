#include "platform/imaging/gifcodec.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/rowsink.h"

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

struct Source {
  const QByteArray& bytes;
  qsizetype pos;
};

int readGif(GifFileType* gif, GifByteType* out, int length) {
  auto* src = static_cast<Source*>(gif->UserData);
  const int n = int(std::clamp<qsizetype>(src->bytes.size() - src->pos, 0, length));
  std::memcpy(out, src->bytes.constData() + src->pos, size_t(n));
  src->pos += n;
  return n;
}

// The first frame's lines, as giflib decodes them one at a time, in RGBA on the logical
// screen; the transparent index of the frame's control block becomes alpha 0.
bool readFirstFrame(GifFileType* gif, TRowSink& sink, const TDecodeLimits& limits) {
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
      GraphicsControlBlock control;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparent = control.TransparentColor;
      while (block)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || frame.Width <= 0 || frame.Height <= 0) return false;
    if (qint64(frame.Width) * frame.Height > limits.maxPixels) return false;
    const QSize screen(gif->SWidth, gif->SHeight);
    if (!sink.Begin({screen, screen, 4})) return false;
    std::vector<GifPixelType> line(size_t(frame.Width));
    std::vector<uchar> rgba(size_t(frame.Width) * 4);
    // Interlaced lines come in four passes: every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = frame.Interlace ? start[pass] : 0; y < frame.Height; y += frame.Interlace ? step[pass] : 1) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return false;
        for (int x = 0; x < frame.Width; ++x) {
          const int index = line[size_t(x)];
          uchar* o = rgba.data() + size_t(x) * 4;
          const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
          o[0] = c.Red;
          o[1] = c.Green;
          o[2] = c.Blue;
          o[3] = index == transparent ? 0 : 255;
        }
        sink.Put(frame.Top + y, rgba.data(), frame.Width, frame.Left, 1);
      }
    }
    return true;
  }
}

}  // namespace

bool ReadGifRows(const QByteArray& bytes, TRowSink& sink, const TDecodeLimits& limits) {
  if (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a")) return false;
  Source src{bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, readGif, &error);
  if (!gif) return false;
  const bool ok = readFirstFrame(gif, sink, limits);
  DGifCloseFile(gif, &error);
  return ok;
}

QSize GifSize(const QByteArray& head) {
  if (head.size() < 10 || (!head.startsWith("GIF87a") && !head.startsWith("GIF89a"))) return {};
  const int w = uchar(head[6]) | uchar(head[7]) << 8, h = uchar(head[8]) | uchar(head[9]) << 8;
  return w > 0 && h > 0 ? QSize(w, h) : QSize();
}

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
