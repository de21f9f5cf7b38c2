/*
 * Encodes a QImage as JPEG, PNG (full colour, palette or one bit), TIFF (full colour, palette or
 * one bit) or one-frame GIF bytes, all in memory through libjpeg, libpng, libtiff and giflib. Each
 * public encoder first brings the picture into the exact row layout the file stores: opaqueRgb
 * lays transparency onto white, bilevelBits packs one bit a pixel, and paletteImage maps to at
 * most 256 colours through ReduceToPalette. A writer then hands the rows over one at a time.
 * libjpeg and libpng report errors by longjmp, so their work sits in helpers that set the jump
 * point and hold no C++ objects, while the callers create and destroy the library structures.
 * Every failure gives an empty QByteArray.
 */
#include "platform/imaging/imageencoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QPainter>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "platform/imaging/palettequantizer.h"

namespace kelpo {
namespace {

// Only Qt's two grey formats count; an RGB picture whose pixels happen to be grey is still encoded
// in colour.
bool isGrey(const QImage& image) {
  return image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
}

// The picture without transparency, as 8-bit RGB.
QImage opaqueRgb(const QImage& image) {
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB888);
  QImage out(image.size(), QImage::Format_RGB888);
  if (out.isNull()) return out;
  // White first, then the picture painted over it, so alpha is composited onto white: a fully
  // transparent pixel ends white, a half-transparent black one about half grey.
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, image);
  return out;
}

// ---- JPEG

struct JpegError {
  // pub must stay the first member: jpegError casts cinfo->err, which points at pub, back to the
  // whole JpegError.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which would end the process; the jump lands at the setjmp
// in compressJpeg, which then returns false.
[[noreturn]] void jpegError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpegSilent(j_common_ptr) {}
void jpegNoMessage(j_common_ptr, int) {}

// Holds no object with a destructor: a longjmp may leave it at any call into libjpeg.
bool compressJpeg(jpeg_compress_struct& cinfo, JpegError& err, const QImage& src, int quality, bool grey,
                  unsigned char** out, unsigned long* size) {
  // A nonzero return means jpegError jumped back from inside libjpeg; the caller still destroys
  // cinfo and frees the buffer.
  if (setjmp(err.jump)) return false;
  jpeg_create_compress(&cinfo);
  // libjpeg allocates and grows *out itself and sets *size when compression finishes.
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = JDIMENSION(src.width());
  cinfo.image_height = JDIMENSION(src.height());
  // src must already hold rows of matching layout: Grayscale8 for one component, RGB888 for three.
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE keeps the quantisation values within baseline JPEG's 8-bit range.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row type is non-const, hence the cast on Qt's read-only scan line.
    JSAMPROW row = const_cast<JSAMPROW>(src.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

// ---- PNG

void pngWrite(png_structp png, png_bytep data, size_t length) {
  // Each chunk libpng emits is appended to the QByteArray given as the I/O pointer.
  static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
void pngFlush(png_structp) {}
// Jumps to the png_jmpbuf point set in compressPng.
[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor: a longjmp may leave it at any call into libpng.
bool compressPng(png_structp png, png_infop info, const QImage& src, int colourType, int depth,
                 const png_color* palette, int paletteSize, QByteArray* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, pngWrite, pngFlush);
  // No interlacing, default compression and filtering.
  png_set_IHDR(png, info, png_uint_32(src.width()), png_uint_32(src.height()), depth, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, paletteSize);
  png_write_info(png, info);
  // Each scan line is handed over as stored, so src must already have the file's layout, e.g.
  // Format_Mono rows for depth 1 or RGB888 rows for RGB.
  for (int y = 0; y < src.height(); ++y) png_write_row(png, const_cast<png_bytep>(src.constScanLine(y)));
  // No info struct at the end: nothing follows the image data but the end chunk.
  png_write_end(png, nullptr);
  return true;
}

// Writes src's rows (already in the file's layout) as a PNG; empty bytes on failure.
QByteArray writePng(const QImage& src, int colourType, int depth, const png_color* palette = nullptr,
                    int paletteSize = 0) {
  if (src.isNull()) return {};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  QByteArray bytes;
  // Without an info struct nothing is written, but png is still destroyed below.
  const bool ok = info && compressPng(png, info, src, colourType, depth, palette, paletteSize, &bytes);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return ok ? bytes : QByteArray();
}

// One bit a pixel, first pixel in the high bit; a bit is 1 where the pixel is dark when
// darkIsOne, else where it is light. Dark is below half grey.
QImage bilevelBits(const QImage& image, bool darkIsOne) {
  // A picture with alpha is laid onto white first, so transparent areas count as light.
  const QImage grey = image.hasAlphaChannel() ? opaqueRgb(image).convertToFormat(QImage::Format_Grayscale8)
                                              : image.convertToFormat(QImage::Format_Grayscale8);
  if (grey.isNull()) return {};
  QImage bits(grey.size(), QImage::Format_Mono);
  if (bits.isNull()) return {};
  // The colour table only tells Qt how to show the bits; with darkIsOne, index 1 is black.
  bits.setColorTable(darkIsOne ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                               : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* in = grey.constScanLine(y);
    uchar* out = bits.scanLine(y);
    // Clears the whole line, padding bits past the width included, before bits are set.
    std::memset(out, 0, size_t(bits.bytesPerLine()));
    for (int x = 0; x < grey.width(); ++x)
      if ((in[x] < 128) == darkIsOne) out[x >> 3] |= uchar(0x80 >> (x & 7));
  }
  return bits;
}

// At most 256 colours, exact when the picture has no more.
QImage paletteImage(const QImage& image) {
  const QImage rgb = opaqueRgb(image);
  const TPalettePicture picture = ReduceToPalette(rgb);
  // ReduceToPalette gives no colours on failure, which ends here as a null picture.
  if (picture.colours.empty()) return {};
  QImage out(rgb.size(), QImage::Format_Indexed8);
  if (out.isNull()) return out;
  out.setColorTable(QList<QRgb>(picture.colours.begin(), picture.colours.end()));
  for (int y = 0; y < out.height(); ++y)
    std::copy_n(picture.indices.data() + size_t(y) * out.width(), size_t(out.width()), out.scanLine(y));
  return out;
}

// ---- TIFF

struct Sink {
  QByteArray* data;
  // Current offset; writes may extend the array past its size, reads stop at it.
  toff_t pos;
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t length) {
  auto* s = static_cast<Sink*>(h);
  // Reads at or past the end give 0 bytes.
  if (length <= 0 || s->pos >= toff_t(s->data->size())) return 0;
  const toff_t n = std::min<toff_t>(toff_t(length), toff_t(s->data->size()) - s->pos);
  std::memcpy(buf, s->data->constData() + s->pos, n);
  s->pos += n;
  return tmsize_t(n);
}

tmsize_t tiffWrite(thandle_t h, void* buf, tmsize_t length) {
  auto* s = static_cast<Sink*>(h);
  if (length <= 0) return 0;
  const toff_t end = s->pos + toff_t(length);
  // A write that ends past the array, after a seek beyond the end too, grows it up to the write's
  // end.
  if (end > toff_t(s->data->size())) s->data->resize(qsizetype(end));
  std::memcpy(s->data->data() + s->pos, buf, size_t(length));
  s->pos = end;
  return length;
}

toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<Sink*>(h);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = s->pos;
  else if (whence == SEEK_END) base = toff_t(s->data->size());
  // Position 100 with offset -4 arriving as 2^64 - 4 gives 96 after wraparound.
  s->pos = base + offset;  // negative offsets arrive wrapped; unsigned addition undoes it
  return s->pos;
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return toff_t(static_cast<Sink*>(h)->data->size()); }
// Mapping is refused, so libtiff keeps to the read and seek callbacks.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}
// Errors and warnings are swallowed; failure shows only in the return values checked below.
int tiffSilent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Writes src's rows (already in the file's layout: samples of bits each) as a one-page TIFF;
// an Indexed8 picture takes its colour table as the colour map.
QByteArray writeTiff(const QImage& src, uint16_t samples, uint16_t bits, uint16_t photometric, uint16_t compression,
                     const TTiffPageSetup& setup) {
  if (src.isNull()) return {};
  QByteArray bytes;
  Sink sink{&bytes, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, tiffSilent, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, tiffSilent, nullptr);
  TIFF* tif = TIFFClientOpenExt("stream", "w", &sink, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                                tiffUnmap, options);
  // The options are only needed while opening.
  TIFFOpenOptionsFree(options);
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(src.width()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(src.height()));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  if (samples == 4) {
    // Unassociated alpha is straight alpha, as Format_RGBA8888 stores it.
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
  }
  if (photometric == PHOTOMETRIC_PALETTE) {
    // A colour map of 8 bits always has 256 entries of 16 bits; * 257 maps 255 to 65535, and
    // entries past the picture's table stay black.
    std::vector<uint16_t> red(256), green(256), blue(256);
    const QList<QRgb> table = src.colorTable();
    for (int i = 0; i < table.size() && i < 256; ++i) {
      red[size_t(i)] = uint16_t(qRed(table[i]) * 257);
      green[size_t(i)] = uint16_t(qGreen(table[i]) * 257);
      blue[size_t(i)] = uint16_t(qBlue(table[i]) * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  // The predictor only helps whole bytes of LZW and Deflate.
  if (bits == 8 && photometric != PHOTOMETRIC_PALETTE && compression != COMPRESSION_NONE &&
      compression != COMPRESSION_PACKBITS)
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  // Group 3 pages use 2-D coding.
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
  // A requested strip height is capped at the picture's height (64 for a 40-row page gives 40); 0
  // or less leaves it to libtiff.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
               setup.RowsPerStrip > 0 ? uint32_t(std::min(setup.RowsPerStrip, src.height())) : TIFFDefaultStripSize(tif, 0));
  if (setup.XResolution > 0 && setup.YResolution > 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, setup.XResolution);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, setup.YResolution);
    // Resolution is written only when both axes are given; unit 0 means inches.
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(setup.ResolutionUnit ? setup.ResolutionUnit : RESUNIT_INCH));
  }
  bool ok = true;
  // Whole bytes per row, rounded up: a 10-pixel one-bit row takes (10 + 7) / 8 = 2 bytes, an RGB
  // one 30.
  std::vector<uchar> row((size_t(src.width()) * samples * bits + 7) / 8);  // libtiff may change the row it is given
  for (int y = 0; ok && y < src.height(); ++y) {
    std::memcpy(row.data(), src.constScanLine(y), row.size());
    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
  }
  // The page is only complete once its directory is written; a failed row or directory gives empty
  // bytes.
  ok = ok && TIFFWriteDirectory(tif) == 1;
  TIFFClose(tif);
  return ok ? bytes : QByteArray();
}

// ---- GIF

int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  // Reporting the full length tells giflib the write succeeded.
  return length;
}

}  // namespace

QByteArray EncodeJpeg(const QImage& image, int quality) {
  if (image.isNull()) return {};
  const bool grey = isGrey(image);
  // Grey pictures (16-bit ones too) are written as one 8-bit component; everything else as opaque
  // RGB.
  const QImage src = grey ? image.convertToFormat(QImage::Format_Grayscale8) : opaqueRgb(image);
  if (src.isNull()) return {};
  jpeg_compress_struct cinfo{};
  JpegError err{};
  // The error handlers must be in place before jpeg_create_compress runs inside compressJpeg.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegError;
  err.pub.output_message = jpegSilent;
  err.pub.emit_message = jpegNoMessage;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  QByteArray bytes;
  // The bytes are copied out of libjpeg's buffer only when compression finished.
  if (compressJpeg(cinfo, err, src, quality, grey, &out, &size))
    bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
  jpeg_destroy_compress(&cinfo);
  std::free(out);  // jpeg_mem_dest's buffer belongs to the caller
  return bytes;
}

QByteArray EncodePngBilevel(const QImage& image) {
  if (image.isNull()) return {};
  // PNG grey 0 is black, so light pixels are the 1 bits.
  return writePng(bilevelBits(image, false), PNG_COLOR_TYPE_GRAY, 1);
}

QByteArray EncodePngPalette(const QImage& image) {
  if (image.isNull()) return {};
  const QImage src = paletteImage(image);
  if (src.isNull()) return {};
  std::vector<png_color> palette;
  // Entries keep the colour table's order, so the stored indices still point at the right colours.
  for (QRgb c : src.colorTable()) palette.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
  return writePng(src, PNG_COLOR_TYPE_PALETTE, 8, palette.data(), int(palette.size()));
}

QByteArray EncodePng(const QImage& image) {
  if (image.isNull()) return {};
  QImage src;
  int colourType;
  // Alpha wins over grey: a grey picture with alpha is stored as RGBA.
  if (image.hasAlphaChannel()) {
    src = image.convertToFormat(QImage::Format_RGBA8888);
    colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  } else if (isGrey(image)) {
    src = image.convertToFormat(QImage::Format_Grayscale8);
    colourType = PNG_COLOR_TYPE_GRAY;
  } else {
    src = image.convertToFormat(QImage::Format_RGB888);
    colourType = PNG_COLOR_TYPE_RGB;
  }
  return writePng(src, colourType, 8);
}

QByteArray EncodeTiff(const QImage& image, const TTiffPageSetup& setup) {
  if (image.isNull()) return {};
  QImage src;
  uint16_t samples;
  if (image.hasAlphaChannel()) {
    src = image.convertToFormat(QImage::Format_RGBA8888);
    samples = 4;
  } else if (isGrey(image)) {
    src = image.convertToFormat(QImage::Format_Grayscale8);
    samples = 1;
  } else {
    src = image.convertToFormat(QImage::Format_RGB888);
    samples = 3;
  }
  // Grey pages are stored with black at 0, colour pages as RGB; all are LZW-compressed.
  return writeTiff(src, samples, 8, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB, COMPRESSION_LZW, setup);
}

QByteArray EncodeTiffBilevel(const QImage& image, int compression, const TTiffPageSetup& setup) {
  if (image.isNull()) return {};
  // Any scheme not listed falls back to CCITT Group 4.
  switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: break;
    default: compression = COMPRESSION_CCITTFAX4;
  }
  // With MINISWHITE a 0 bit is white, so dark pixels are the 1 bits.
  return writeTiff(bilevelBits(image, true), 1, 1, PHOTOMETRIC_MINISWHITE, uint16_t(compression), setup);
}

QByteArray EncodeTiffPalette(const QImage& image, const TTiffPageSetup& setup) {
  if (image.isNull()) return {};
  // A palette reduction that fails gives a null picture, which writeTiff turns into empty bytes.
  return writeTiff(paletteImage(image), 1, 8, PHOTOMETRIC_PALETTE, COMPRESSION_LZW, setup);
}

QByteArray EncodeGif(const QImage& image) {
  if (image.isNull()) return {};
  const QImage src = opaqueRgb(image);
  if (src.isNull()) return {};
  if (src.width() > 65535 || src.height() > 65535) return {};  // GIF sizes are 16-bit
  const TPalettePicture picture = ReduceToPalette(src);
  if (picture.colours.empty()) return {};
  // GIF's colour tables hold a power of two entries.
  int tableSize = 2;
  while (tableSize < int(picture.colours.size())) tableSize *= 2;
  // Entries past the picture's colours stay black and are never referred to.
  std::vector<GifColorType> colours(size_t(tableSize), GifColorType{0, 0, 0});
  for (size_t i = 0; i < picture.colours.size(); ++i)
    colours[i] = {GifByteType(qRed(picture.colours[i])), GifByteType(qGreen(picture.colours[i])),
                  GifByteType(qBlue(picture.colours[i]))};
  const int w = src.width(), h = src.height();
  QByteArray bytes;
  int error = 0;
  // bytes becomes giflib's UserData, which gifWrite appends to.
  GifFileType* gif = EGifOpen(&bytes, gifWrite, &error);
  if (!gif) return {};
  ColorMapObject* map = GifMakeMapObject(tableSize, colours.data());
  // One global colour map on the screen with an 8-bit colour resolution and background 0; the
  // image covers the whole screen, not interlaced, with no map of its own.
  bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  for (int y = 0; ok && y < h; ++y) {
    // Each row of indices is copied into a buffer, since EGifPutLine takes a non-const line.
    std::copy_n(picture.indices.data() + size_t(y) * w, size_t(w), line.data());
    ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
  }
  // Closing runs even after a failed line, so gif is always freed; both results must succeed.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;  // frees gif and the screen's copy of the map
  // map stays ours to free, as the screen held only a copy.
  GifFreeMapObject(map);
  return ok ? bytes : QByteArray();
}

}  // namespace kelpo
