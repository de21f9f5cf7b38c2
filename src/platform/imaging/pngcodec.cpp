#include "platform/imaging/pngcodec.h"

#include <cstring>

#include <png.h>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {
namespace {

struct Source {
  const uchar* data;
  size_t size;
  size_t pos;
  bool rowsComplete;  // after the last row, a damaged tail no longer matters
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

// Holds no object with a destructor: a longjmp may leave it at any call into libpng.
bool decode(png_structp png, png_infop info, Source& src, QImage& image) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &src, readData);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!PixelCountAllowed(width, height)) return false;
  const int colorType = png_get_color_type(png, info);
  const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_scale_16(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR) && alpha) png_set_gray_to_rgb(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  QImage::Format format;
  switch (png_get_channels(png, info)) {
    case 1: format = QImage::Format_Grayscale8; break;
    case 3: format = QImage::Format_RGB888; break;
    case 4: format = QImage::Format_RGBA8888; break;
    default: return false;
  }
  image = QImage(int(width), int(height), format);
  if (image.isNull()) return false;
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, image.scanLine(int(y)), nullptr);
  src.rowsComplete = true;
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

QImage DecodePng(const QByteArray& bytes) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) != 0)
    return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return {};
  }
  Source src{reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()), 0, false};
  QImage image;
  if (!decode(png, info, src, image) && !src.rowsComplete) image = QImage();
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace kelpo
