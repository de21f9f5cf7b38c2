#include "platform/imaging/tiffcodec.h"

#include <algorithm>
#include <cstring>

#include <tiffio.h>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {
namespace {

struct Source {
  const char* data;
  toff_t size;
  toff_t pos;
};

tmsize_t readProc(thandle_t handle, void* buf, tmsize_t length) {
  auto* src = static_cast<Source*>(handle);
  if (length <= 0 || src->pos >= src->size) return 0;
  const toff_t n = std::min<toff_t>(toff_t(length), src->size - src->pos);
  std::memcpy(buf, src->data + src->pos, n);
  src->pos += n;
  return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* src = static_cast<Source*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = src->pos;
  else if (whence == SEEK_END) base = src->size;
  // libtiff passes negative offsets as wrapped unsigned values; plain unsigned addition undoes it.
  src->pos = base + offset;
  return src->pos;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<Source*>(handle)->size; }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* OpenSilently(Source* src) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, silent, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, silent, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(1) << 30);
  TIFF* tif = TIFFClientOpenExt("stream", "rm", src, readProc, writeProc, seekProc, closeProc,
                                sizeProc, mapProc, unmapProc, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

}  // namespace

int CountTiffPages(const QByteArray& bytes) {
  if (bytes.isEmpty()) return 0;
  Source src{bytes.constData(), toff_t(bytes.size()), 0};
  TIFF* tif = OpenSilently(&src);
  if (!tif) return 0;
  const int pages = int(TIFFNumberOfDirectories(tif));
  TIFFClose(tif);
  return pages;
}

TTiffLayout ReadTiffLayout(const QByteArray& bytes) {
  TTiffLayout layout;
  if (bytes.isEmpty()) return layout;
  Source src{bytes.constData(), toff_t(bytes.size()), 0};
  TIFF* tif = OpenSilently(&src);
  if (!tif) return layout;
  uint16_t bits = 0, samples = 0, photometric = 0, compression = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  layout.BitsPerSample = bits;
  layout.SamplesPerPixel = samples;
  layout.Compression = compression;
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) layout.Photometric = photometric;
  TIFFClose(tif);
  return layout;
}

QImage DecodeTiff(const QByteArray& bytes, int page) {
  if (bytes.isEmpty() || page < 0) return {};
  Source src{bytes.constData(), toff_t(bytes.size()), 0};
  TIFF* tif = OpenSilently(&src);
  if (!tif) return {};
  if (page > 0 && !TIFFSetDirectory(tif, tdir_t(page))) {
    TIFFClose(tif);
    return {};
  }

  QImage image;
  uint32_t width = 0, height = 0;
  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  if (PixelCountAllowed(width, height)) {
    image = QImage(int(width), int(height),
                   extraCount > 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Both formats are 32 bits per pixel without padding, so the raster fits the bits.
    auto* raster = reinterpret_cast<uint32_t*>(image.isNull() ? nullptr : image.bits());
    if (!raster || !TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 1)) {
      image = QImage();
    } else {
      // libtiff packs R in the low byte and A in the high one, with colour already
      // multiplied by alpha; QImage wants 0xAARRGGBB.
      const qsizetype count = qsizetype(width) * height;
      for (qsizetype i = 0; i < count; ++i) {
        const uint32_t p = raster[i];
        raster[i] = qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p));
      }
    }
  }
  TIFFClose(tif);
  return image;
}

}  // namespace kelpo
