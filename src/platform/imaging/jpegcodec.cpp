#include "platform/imaging/jpegcodec.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <jerror.h>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/rowsink.h"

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
// A progressive file whose data ends after its last scan lacks only its end marker: every
// coefficient has had its final bit (libjpeg's coef_bits all 0).
bool progressionComplete(j_common_ptr common) {
  if (common->is_decompressor == FALSE) return false;
  const auto* cinfo = reinterpret_cast<const jpeg_decompress_struct*>(common);
  if (!cinfo->progressive_mode || !cinfo->coef_bits) return false;
  for (int c = 0; c < cinfo->num_components; ++c)
    for (int k = 0; k < DCTSIZE2; ++k)
      if (cinfo->coef_bits[c][k] != 0) return false;
  return true;
}

void onMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level >= 0 || err->rowsComplete) return;
  // Data that ends inside a scan still needed bits: that is JWRN_HIT_MARKER, whatever the scan.
  if (err->pub.msg_code == JWRN_HIT_MARKER ||
      (err->pub.msg_code == JWRN_JPEG_EOF && err->readingScans && !progressionComplete(cinfo)))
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
  TDecodeLimits limits;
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

// What libjpeg keeps for the whole picture when it is read in several scans: every
// coefficient of every component, two bytes each, over the padded blocks. Row buffers are small.
qint64 coefficientBytes(const jpeg_decompress_struct& cinfo) {
  if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&cinfo))) return 0;
  const qint64 mcuWidth = qint64(cinfo.max_h_samp_factor) * DCTSIZE;
  const qint64 mcuHeight = qint64(cinfo.max_v_samp_factor) * DCTSIZE;
  const qint64 mcusAcross = (qint64(cinfo.image_width) + mcuWidth - 1) / mcuWidth;
  const qint64 mcusDown = (qint64(cinfo.image_height) + mcuHeight - 1) / mcuHeight;
  qint64 blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c)
    blocks += mcusAcross * cinfo.comp_info[c].h_samp_factor * mcusDown * cinfo.comp_info[c].v_samp_factor;
  return blocks * DCTSIZE2 * qint64(sizeof(JCOEF));
}

// Holds no object with a destructor: a longjmp may leave it at any call into libjpeg.
bool decode(jpeg_decompress_struct& cinfo, ErrorManager& err, const QByteArray& bytes, const Request& req,
            TRowSink& sink) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg counts its whole-picture buffers against this and fails before allocating more
  // (it has no backing store), so a few bytes claiming a huge multi-scan picture are refused.
  cinfo.mem->max_memory_to_use = long(std::min<qint64>(req.limits.memory, LONG_MAX));
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  chooseScale(cinfo, req.minLongSide);
  // Only what is decoded counts: a huge scan read at 1/8 is allowed.
  const qint64 w = cinfo.output_width, h = cinfo.output_height;
  if (w <= 0 || h <= 0 || w * h > req.limits.maxPixels) return false;
  if (!sink.Begin({QSize(int(cinfo.image_width), int(cinfo.image_height)), QSize(int(w), int(h)), grey ? 1 : 3}))
    return false;
  err.readingScans = jpeg_has_multiple_scans(&cinfo);
  jpeg_start_decompress(&cinfo);
  err.readingScans = false;
  const auto pool = reinterpret_cast<j_common_ptr>(&cinfo);
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(pool, JPOOL_IMAGE, cinfo.output_width * (cmyk ? 4 : grey ? 1 : 3), 1);
  JSAMPARRAY rgbRow = cmyk ? (*cinfo.mem->alloc_sarray)(pool, JPOOL_IMAGE, cinfo.output_width * 3, 1) : row;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, row, 1);
    if (cmyk) cmykToRgb(row[0], rgbRow[0], cinfo.output_width, cinfo.saw_Adobe_marker);
    sink.Put(y, rgbRow[0], int(cinfo.output_width), 0, 1);
  }
  err.rowsComplete = true;
  jpeg_finish_decompress(&cinfo);
  return true;
}

void prepare(jpeg_decompress_struct& cinfo, ErrorManager& err) {
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  err.pub.output_message = silent;
}

bool readRows(const QByteArray& bytes, const Request& req, TRowSink& sink) {
  if (bytes.isEmpty()) return false;
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  prepare(cinfo, err);
  // An error after the last row (in the trailing markers) leaves a whole picture.
  const bool ok = decode(cinfo, err, bytes, req, sink) || err.rowsComplete;
  jpeg_destroy_decompress(&cinfo);  // also safe when creation itself failed
  return ok;
}

QImage decodeJpeg(const QByteArray& bytes, const Request& req, QSize* full) {
  if (full) *full = QSize();
  TImageSink sink(req.limits.memory);
  const bool ok = readRows(bytes, req, sink);
  if (full) *full = sink.Layout().full.isValid() ? sink.Layout().full : JpegSize(bytes);
  return ok ? sink.Image : QImage();
}

}  // namespace

QImage DecodeJpeg(const QByteArray& bytes) {
  return decodeJpeg(bytes, {INT_MAX, {kMaxDecodedPixels, FullDecodeMemory()}}, nullptr);
}

QImage DecodeJpegScaled(const QByteArray& bytes, int minLongSide, QSize* full, qint64 maxPixels) {
  return decodeJpeg(bytes, {minLongSide, {maxPixels, kThumbnailDecodeMemory}}, full);
}

bool ReadJpegRows(const QByteArray& bytes, int minLongSide, TRowSink& sink, const TDecodeLimits& limits) {
  return readRows(bytes, {minLongSide, limits}, sink);
}

bool JpegDecodes(const QByteArray& bytes) {
  TDiscardingSink sink;
  return readRows(bytes, {1, {kMaxDecodedPixels, kThumbnailDecodeMemory}}, sink);
}

namespace {
// Header only; holds no object with a destructor.
bool readHeader(jpeg_decompress_struct& cinfo, ErrorManager& err, const QByteArray& bytes, QSize* size,
                qint64* memory) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  *size = QSize(int(cinfo.image_width), int(cinfo.image_height));
  *memory = coefficientBytes(cinfo);
  return true;
}

bool header(const QByteArray& bytes, QSize* size, qint64* memory) {
  if (bytes.isEmpty()) return false;
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  prepare(cinfo, err);
  const bool ok = readHeader(cinfo, err, bytes, size, memory);
  jpeg_destroy_decompress(&cinfo);
  return ok;
}
}  // namespace

QSize JpegSize(const QByteArray& head) {
  QSize size;
  qint64 memory = 0;
  return header(head, &size, &memory) ? size : QSize();
}

qint64 JpegWholePictureBytes(const QByteArray& head) {
  QSize size;
  qint64 memory = 0;
  return header(head, &size, &memory) ? memory : -1;
}

}  // namespace kelpo
