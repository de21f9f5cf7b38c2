#include "platform/imaging/jpegcodec.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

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

struct Request {
  int minLongSide;  // INT_MAX: full size
  qint64 maxPixels;
  QSize* full;
};

// The smallest DCT scale of 1/8, 1/4, 1/2 whose output keeps the longer side at least
// minLongSide; full size when none does.
void chooseScale(jpeg_decompress_struct& cinfo, int minLongSide) {
  cinfo.scale_num = 1;
  for (unsigned denom : {8u, 4u, 2u}) {
    cinfo.scale_denom = denom;
    jpeg_calc_output_dimensions(&cinfo);
    if (std::max(cinfo.output_width, cinfo.output_height) >= JDIMENSION(std::max(minLongSide, 0))) return;
  }
  cinfo.scale_denom = 1;
  jpeg_calc_output_dimensions(&cinfo);
}

// Holds no object with a destructor: a longjmp may leave it at any call into libjpeg.
bool decode(jpeg_decompress_struct& cinfo, ErrorManager& err, const QByteArray& bytes, const Request& req,
            QImage& image) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (req.full) *req.full = QSize(int(cinfo.image_width), int(cinfo.image_height));
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  chooseScale(cinfo, req.minLongSide);
  // Only what is decoded costs memory: a huge scan read at 1/8 is allowed.
  const qint64 w = cinfo.output_width, h = cinfo.output_height;
  if (w <= 0 || h <= 0 || w * h > req.maxPixels) return false;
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

QImage decodeJpeg(const QByteArray& bytes, const Request& req) {
  if (req.full) *req.full = QSize();
  if (bytes.isEmpty()) return {};
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  err.pub.output_message = silent;
  QImage image;
  bool ok = decode(cinfo, err, bytes, req, image);
  // An error after the last row (in the trailing markers) leaves a whole picture.
  if (!ok && !err.rowsComplete) image = QImage();
  jpeg_destroy_decompress(&cinfo);  // also safe when creation itself failed
  return image;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& bytes) { return decodeJpeg(bytes, {INT_MAX, kMaxDecodedPixels, nullptr}); }

QImage DecodeJpegScaled(const QByteArray& bytes, int minLongSide, QSize* full, qint64 maxPixels) {
  return decodeJpeg(bytes, {minLongSide, maxPixels, full});
}

}  // namespace kelpo
