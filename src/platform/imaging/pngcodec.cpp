#include "platform/imaging/pngcodec.h"

#include <climits>
#include <cstring>

#include <png.h>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/rowsink.h"

namespace kelpo {
namespace {

struct Source {
  const uchar* data;
  size_t size;
  size_t pos;
  bool rowsComplete;  // after the last row, a damaged tail no longer matters
  png_bytep row;
};

void readData(png_structp png, png_bytep out, size_t length) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (length > src->size - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->data + src->pos, length);
  src->pos += length;
}

// libpng's default handlers print to stderr (and abort without a jump buffer).
[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor: a longjmp may leave it at any call into libpng. An
// interlaced file's pass rows are placed where they belong, so no pass needs the whole
// picture; the row buffer is libpng's and freed with it.
bool decode(png_structp png, png_infop info, Source& src, TRowSink& sink, const TDecodeLimits& limits) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &src, readData);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!PixelCountAllowed(width, height) || qint64(width) * height > limits.maxPixels) return false;
  const int colorType = png_get_color_type(png, info);
  const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_scale_16(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR) && alpha) png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  if (qint64(rowBytes) > limits.memory) return false;
  const QSize size{int(width), int(height)};
  if (!sink.Begin({size, size, channels})) return false;
  src.row = static_cast<png_bytep>(png_malloc(png, rowBytes));
  const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    const png_uint_32 cols = interlaced ? PNG_PASS_COLS(width, pass) : width;
    const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
    if (cols == 0 || rows == 0) continue;  // libpng skips empty passes too
    for (png_uint_32 j = 0; j < rows; ++j) {
      png_read_row(png, src.row, nullptr);
      if (interlaced)
        sink.Put(int(PNG_ROW_FROM_PASS_ROW(j, pass)), src.row, int(cols), int(PNG_PASS_START_COL(pass)),
                 int(PNG_PASS_COL_OFFSET(pass)));
      else
        sink.Put(int(j), src.row, int(cols), 0, 1);
    }
  }
  src.rowsComplete = true;
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool ReadPngRows(const QByteArray& bytes, TRowSink& sink, const TDecodeLimits& limits) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) != 0)
    return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Source src{reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()), 0, false, nullptr};
  const bool ok = decode(png, info, src, sink, limits) || src.rowsComplete;
  if (src.row) png_free(png, src.row);
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

QImage DecodePng(const QByteArray& bytes) {
  const TDecodeLimits limits{kMaxDecodedPixels, FullDecodeMemory()};
  TImageSink sink(limits.memory);
  return ReadPngRows(bytes, sink, limits) ? sink.Image : QImage();
}

QSize PngSize(const QByteArray& head) {
  // The signature, then IHDR: length, type, width, height (big-endian).
  if (head.size() < 24 || png_sig_cmp(reinterpret_cast<png_const_bytep>(head.constData()), 0, 8) != 0 ||
      head.mid(12, 4) != "IHDR")
    return {};
  const auto be32 = [&](int at) {
    return quint32(uchar(head[at])) << 24 | quint32(uchar(head[at + 1])) << 16 | quint32(uchar(head[at + 2])) << 8 |
           quint32(uchar(head[at + 3]));
  };
  const quint32 w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > quint32(INT_MAX) || h > quint32(INT_MAX)) return {};
  return QSize(int(w), int(h));
}

}  // namespace kelpo
