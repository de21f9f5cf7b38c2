#include "platform/imaging/gifcodec.h"

#include <QRect>
#include <algorithm>
#include <cstring>
#include <new>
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

// The frames of a GIF one after another through giflib, each clipped to the logical screen:
// only the lines on the screen are decoded, the rest of a frame's data is stepped over
// undecoded. All frames of a file draw on one budget of decoded pixels.
class GifFrames {
 public:
  struct Frame {
    int left = 0, top = 0, width = 0, height = 0;  // as stored
    bool interlaced = false;
    int transparent = -1;
    int disposal = DISPOSAL_UNSPECIFIED;
    const ColorMapObject* map = nullptr;
    // The part on the screen.
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  };

  GifFrames(const QByteArray& bytes, qint64 budget) : src_{bytes, 0}, budget_(budget) {
    int error = 0;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) gif_ = DGifOpen(&src_, readGif, &error);
  }
  ~GifFrames() {
    int error = 0;
    if (gif_) DGifCloseFile(gif_, &error);
  }
  GifFrames(const GifFrames&) = delete;
  GifFrames& operator=(const GifFrames&) = delete;

  bool open() const { return gif_ != nullptr; }
  QSize screen() const { return gif_ ? QSize(gif_->SWidth, gif_->SHeight) : QSize(); }
  bool overBudget() const { return overBudget_; }
  // Counts pixels against the budget; false once it is spent.
  bool charge(qint64 pixels) {
    budget_ -= pixels;
    overBudget_ = overBudget_ || budget_ < 0;
    return budget_ >= 0;
  }
  // Steps over the frame just described without decoding it.
  bool skip() { return skipData(true); }

  // The next frame's description; false at the file's end or on damage.
  bool next(Frame& f) {
    if (!gif_) return false;
    f = Frame();
    for (;;) {
      GifRecordType type;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) return false;
      if (type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return false;
        GraphicsControlBlock control;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
          f.transparent = control.TransparentColor;
          f.disposal = control.DisposalMode;
        }
        while (block)
          if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
        continue;
      }
      if (type != IMAGE_DESC_RECORD_TYPE) continue;
      if (DGifGetImageDesc(gif_) == GIF_ERROR) return false;
      const GifImageDesc& d = gif_->Image;
      f.left = d.Left;
      f.top = d.Top;
      f.width = d.Width;
      f.height = d.Height;
      f.interlaced = d.Interlace;
      f.map = d.ColorMap ? d.ColorMap : gif_->SColorMap;
      f.x0 = std::clamp(f.left, 0, gif_->SWidth);
      f.x1 = std::clamp(f.left + std::max(0, f.width), 0, gif_->SWidth);
      f.y0 = std::clamp(f.top, 0, gif_->SHeight);
      f.y1 = std::clamp(f.top + std::max(0, f.height), 0, gif_->SHeight);
      return f.map && f.width > 0 && f.height > 0;
    }
  }

  // The frame's lines on the screen, in the order stored: line(screen y, indices of the
  // screen columns x0..x1). False when the data ends early or the budget is spent.
  template <class Line>
  bool read(const Frame& f, Line line) {
    if (f.x0 >= f.x1 || f.y0 >= f.y1) return skipData(true);
    std::vector<GifPixelType> buffer(size_t(f.width));
    // Interlaced lines come in four passes: every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    const int passes = f.interlaced ? 4 : 1;
    const int visibleRows = f.y1 - f.top;  // rows 0..visibleRows-1 of the frame are on the screen
    for (int pass = 0; pass < passes; ++pass) {
      const int first = f.interlaced ? start[pass] : 0, by = f.interlaced ? step[pass] : 1;
      for (int y = first; y < f.height; y += by) {
        // Past the screen's last line the last pass shows nothing more; an earlier pass's
        // lines there are decoded all the same, the next pass's data lies behind them.
        if (y >= visibleRows && pass == passes - 1) return skipData(false);
        if (!charge(f.width)) return false;
        if (DGifGetLine(gif_, buffer.data(), f.width) == GIF_ERROR) return false;
        if (y < visibleRows) line(f.top + y, buffer.data() + (f.x0 - f.left));
      }
    }
    return true;
  }

 private:
  // Steps over the rest of the frame's data without decoding it.
  bool skipData(bool fromStart) {
    GifByteType* block = nullptr;
    int codeSize = 0;
    if (fromStart ? DGifGetCode(gif_, &codeSize, &block) == GIF_ERROR : DGifGetCodeNext(gif_, &block) == GIF_ERROR)
      return false;
    while (block)
      if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) return false;
    return true;
  }

  Source src_;
  GifFileType* gif_ = nullptr;
  qint64 budget_;
  bool overBudget_ = false;
};

inline GifColorType colourAt(const ColorMapObject* map, int index) {
  return index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
}

}  // namespace

bool ReadGifRows(const QByteArray& bytes, TRowSink& sink, const TDecodeLimits& limits) {
  try {
    GifFrames frames(bytes, limits.maxPixels);
    GifFrames::Frame f;
    if (!frames.open() || !frames.next(f)) return false;
    // Only the frame's lines decoded count: a huge screen with a small frame is cheap to read.
    const QSize screen = frames.screen();
    if (!sink.Begin({screen, screen, 4})) return false;
    // What the first frame does not cover is left out.
    std::vector<uchar> rgba(size_t(std::max(0, f.x1 - f.x0)) * 4);
    return frames.read(f, [&](int y, const GifPixelType* indices) {
      for (int x = 0; x < f.x1 - f.x0; ++x) {
        const GifColorType c = colourAt(f.map, indices[x]);
        uchar* o = rgba.data() + size_t(x) * 4;
        o[0] = c.Red;
        o[1] = c.Green;
        o[2] = c.Blue;
        o[3] = indices[x] == f.transparent ? 0 : 255;
      }
      sink.Put(y, rgba.data(), f.x1 - f.x0, f.x0, 1);
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

QSize GifSize(const QByteArray& head) {
  if (head.size() < 10 || (!head.startsWith("GIF87a") && !head.startsWith("GIF89a"))) return {};
  const int w = uchar(head[6]) | uchar(head[7]) << 8, h = uchar(head[8]) | uchar(head[9]) << 8;
  return w > 0 && h > 0 ? QSize(w, h) : QSize();
}

qint64 GifFramesMemory(QSize screen) {
  // The screen drawn on, what a "restore previous" frame covered, the frame handed over.
  return qint64(screen.width()) * screen.height() * 4 * 3;
}

int ForEachGifFrame(const QByteArray& bytes, const std::function<bool(const QImage&)>& visit) {
  try {
    if (!GifWalker(bytes).firstFrameComplete()) return 0;
    GifFrames frames(bytes, kMaxDecodedPixels);
    const QSize screen = frames.screen();
    if (!frames.open() || !PixelCountAllowed(screen.width(), screen.height()) ||
        GifFramesMemory(screen) > FullDecodeMemory())
      return 0;
    const int width = screen.width();
    // Straight alpha; what no frame has covered yet is transparent.
    QImage canvas(screen, QImage::Format_RGBA8888);
    if (canvas.isNull()) return 0;
    canvas.fill(Qt::transparent);
    int count = 0, handed = 0;
    GifFrames::Frame f;
    while (frames.next(f)) {
      const QRect area(f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0);
      QImage before;
      if (f.disposal == DISPOSE_PREVIOUS && !area.isEmpty()) before = canvas.copy(area);
      const bool read = frames.read(f, [&](int y, const GifPixelType* indices) {
        uchar* line = canvas.scanLine(y) + size_t(f.x0) * 4;
        for (int x = 0; x < f.x1 - f.x0; ++x, line += 4) {
          if (indices[x] == f.transparent) continue;  // the canvas shows through
          const GifColorType c = colourAt(f.map, indices[x]);
          line[0] = c.Red;
          line[1] = c.Green;
          line[2] = c.Blue;
          line[3] = 255;
        }
      });
      if (!read) {
        visit(QImage());  // the frame that cannot be read (damaged, or past the budget)
        ++handed;
        break;
      }
      ++count;
      // The frame as shown: without an alpha channel when every pixel is covered.
      bool opaque = true;
      for (int y = 0; opaque && y < canvas.height(); ++y) {
        const uchar* line = canvas.constScanLine(y);
        for (int x = 0; x < width; ++x)
          if (line[x * 4 + 3] != 255) {
            opaque = false;
            break;
          }
      }
      // Each frame handed over is a screen's worth of pixels from the same budget.
      ++handed;
      if (!frames.charge(qint64(width) * canvas.height())) {
        visit(QImage());
        break;
      }
      if (!visit(opaque ? canvas.convertToFormat(QImage::Format_RGB888) : canvas.copy())) break;
      // What the frame leaves for the next one.
      if (f.disposal == DISPOSE_BACKGROUND && !area.isEmpty()) {
        for (int y = area.top(); y <= area.bottom(); ++y)
          std::fill_n(canvas.scanLine(y) + size_t(area.left()) * 4, size_t(area.width()) * 4, uchar(0));
      } else if (f.disposal == DISPOSE_PREVIOUS && !before.isNull()) {
        for (int y = 0; y < before.height(); ++y)
          std::copy_n(before.constScanLine(y), size_t(area.width()) * 4,
                      canvas.scanLine(area.top() + y) + size_t(area.left()) * 4);
      }
    }
    return handed;
  } catch (const std::bad_alloc&) {
    return 0;
  }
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

qint64 GifDecodeCost(const QByteArray& bytes) {
  if (!GifWalker(bytes).firstFrameComplete()) return -1;
  GifFrames frames(bytes, 0);
  const QSize screen = frames.screen();
  GifFrames::Frame f;
  qint64 cost = 0;
  while (frames.next(f) && frames.skip()) {
    // The lines read decides: all of an interlaced frame's, a plain one's down to the screen's end.
    if (f.x0 < f.x1 && f.y0 < f.y1) cost += qint64(f.width) * (f.interlaced ? f.height : f.y1 - f.top);
    cost += qint64(screen.width()) * screen.height();
  }
  return cost;
}

int CountGifFrames(const QByteArray& bytes) {
  if (!GifWalker(bytes).firstFrameComplete()) return 0;
  // Each frame's data is stepped over undecoded.
  GifFrames frames(bytes, 0);
  GifFrames::Frame f;
  int count = 0;
  while (frames.next(f) && frames.skip()) ++count;
  return std::max(1, count);
}

}  // namespace kelpo
