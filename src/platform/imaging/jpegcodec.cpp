#include "platform/imaging/jpegcodec.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {
namespace {

// libjpeg's own error handler ends the process; this one jumps back to the decoder.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool readingScans;  // a multi-scan file is read whole before its first row comes out
  bool rowsComplete;  // after the last row, missing trailing data no longer matters
};

[[noreturn]] void onError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// libjpeg pads missing data with grey and only warns; a picture with made-up rows is
// broken. Running out of data while prefetching bits of the last row is harmless (a file
// without its end marker), so only a row that needed missing bits counts, and for a
// multi-scan file any end of data before the last scan.
void onMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level >= 0 || err->rowsComplete) return;
  if (err->pub.msg_code == JWRN_HIT_MARKER || (err->pub.msg_code == JWRN_JPEG_EOF && err->readingScans))
    onError(cinfo);
}

void silent(j_common_ptr) {}

// Adobe writes CMYK inverted; other writers store it plainly.
void cmykToRgb(const JSAMPLE* in, uchar* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    int c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    out[0] = uchar(c * k / 255);
    out[1] = uchar(m * k / 255);
    out[2] = uchar(y * k / 255);
  }
}

// Holds no object with a destructor: a longjmp may leave it at any call into libjpeg.
bool decode(jpeg_decompress_struct& cinfo, ErrorManager& err, const QByteArray& bytes, QImage& image) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (!PixelCountAllowed(cinfo.image_width, cinfo.image_height)) return false;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  err.readingScans = jpeg_has_multiple_scans(&cinfo);
  jpeg_start_decompress(&cinfo);
  err.readingScans = false;
  image = QImage(int(cinfo.output_width), int(cinfo.output_height),
                 grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  if (image.isNull()) return false;
  JSAMPARRAY cmykRow =
      cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                        cinfo.output_width * 4, 1)
           : nullptr;
  while (cinfo.output_scanline < cinfo.output_height) {
    uchar* line = image.scanLine(int(cinfo.output_scanline));
    if (cmyk) {
      jpeg_read_scanlines(&cinfo, cmykRow, 1);
      cmykToRgb(cmykRow[0], line, cinfo.output_width, cinfo.saw_Adobe_marker);
    } else {
      JSAMPROW row = line;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
  }
  err.rowsComplete = true;
  jpeg_finish_decompress(&cinfo);
  return true;
}

// Holds no object with a destructor, as decode.
bool encode(jpeg_compress_struct& cinfo, ErrorManager& err, const QImage& image, int quality, unsigned char** out,
            unsigned long* size) {
  if (setjmp(err.jump)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  const bool grey = image.format() == QImage::Format_Grayscale8;
  cinfo.image_width = JDIMENSION(image.width());
  cinfo.image_height = JDIMENSION(image.height());
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

QByteArray EncodeJpeg(const QImage& image, int quality) {
  if (image.isNull()) return {};
  const QImage source = image.format() == QImage::Format_Grayscale8 ? image
                                                                    : image.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.output_message = silent;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok = encode(cinfo, err, source, quality, &out, &size);
  QByteArray bytes;
  if (ok && out) bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
  jpeg_destroy_compress(&cinfo);
  free(out);
  return bytes;
}

QImage DecodeJpeg(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  err.pub.output_message = silent;
  QImage image;
  bool ok = decode(cinfo, err, bytes, image);
  // An error after the last row (in the trailing markers) leaves a whole picture.
  if (!ok && !err.rowsComplete) image = QImage();
  jpeg_destroy_decompress(&cinfo);  // also safe when creation itself failed
  return image;
}

}  // namespace kelpo
