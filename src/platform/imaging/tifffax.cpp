#include "platform/imaging/tifffax.h"

#include <algorithm>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {

int TFaxCoding::StripRows(int strip) const {
  return std::clamp(Height - strip * RowsPerStrip, 0, RowsPerStrip);
}

TTiffFaxReader::TTiffFaxReader(const QByteArray& bytes) : bytes_(bytes), source_{nullptr, 0, 0} {
  if (bytes_.isEmpty()) return;
  source_ = {bytes_.constData(), toff_t(bytes_.size()), 0};
  // Only directories are read through libtiff's buffers; strips go into buffers of ours.
  tif_ = OpenTiffSilently(&source_, kThumbnailDecodeMemory);
  if (!tif_) return;
  pages_ = int(TIFFNumberOfDirectories(tif_));
  current_ = 0;
}

TTiffFaxReader::~TTiffFaxReader() {
  if (tif_) TIFFClose(tif_);
}

bool TTiffFaxReader::Select(int page) {
  if (!tif_ || page < 0 || page >= pages_) return false;
  if (page == current_) return true;
  const bool ok = page == current_ + 1 ? TIFFReadDirectory(tif_) : TIFFSetDirectory(tif_, tdir_t(page));
  current_ = ok ? page : -1;
  return ok;
}

std::optional<TFaxCoding> TTiffFaxReader::Coding(int page) {
  if (!Select(page) || TIFFIsTiled(tif_)) return std::nullopt;
  uint32_t width = 0, height = 0, rowsPerStrip = 0;
  uint16_t bits = 0, samples = 0, photometric = 0, compression = 0, orientation = 0, fillOrder = 0;
  TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif_, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif_, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(tif_, TIFFTAG_FILLORDER, &fillOrder);
  if (!TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &height))
    return std::nullopt;
  // Fax machines leave the tag out: 0 is white, as the decoder reads such pages too.
  if (!TIFFGetField(tif_, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;
  // A turned or mirrored page is placed turned on the PDF page.
  if (bits != 1 || samples != 1 || orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT ||
      !PixelCountAllowed(width, height) ||
      (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK) ||
      (fillOrder != FILLORDER_MSB2LSB && fillOrder != FILLORDER_LSB2MSB))
    return std::nullopt;
  TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  TFaxCoding c;
  c.Width = int(width);
  c.Height = int(height);
  c.RowsPerStrip = int(std::clamp<uint32_t>(rowsPerStrip, 1, height));
  c.BlackIs1 = photometric == PHOTOMETRIC_MINISBLACK;
  c.Orientation = orientation;
  // Uncompressed mode is an option few PDF readers know.
  uint32_t options = 0;
  switch (compression) {
    case COMPRESSION_CCITTFAX4:
      TIFFGetField(tif_, TIFFTAG_GROUP4OPTIONS, &options);
      if (options & GROUP4OPT_UNCOMPRESSED) return std::nullopt;
      c.K = -1;
      break;
    case COMPRESSION_CCITTFAX3:
      TIFFGetField(tif_, TIFFTAG_GROUP3OPTIONS, &options);
      if (options & GROUP3OPT_UNCOMPRESSED) return std::nullopt;
      // Any K above 0 lets the rows say which coding each has; the strip's rows allow them all.
      c.K = (options & GROUP3OPT_2DENCODING) ? c.RowsPerStrip : 0;
      break;
    case COMPRESSION_CCITTRLE:
      c.K = 0;
      c.ByteAlign = true;
      break;
    default: return std::nullopt;
  }
  c.Strips = (c.Height + c.RowsPerStrip - 1) / c.RowsPerStrip;
  if (c.Strips > kMaxStrips || TIFFNumberOfStrips(tif_) != uint32_t(c.Strips)) return std::nullopt;
  // Every strip within the file: a count claiming more than that is a damaged file.
  const uint64_t size = uint64_t(bytes_.size());
  for (int s = 0; s < c.Strips; ++s) {
    const uint64_t offset = TIFFGetStrileOffset(tif_, uint32_t(s));
    const uint64_t count = TIFFGetStrileByteCount(tif_, uint32_t(s));
    if (offset == 0 || count == 0 || offset >= size || count > size - offset) return std::nullopt;
  }
  reverseBits_ = fillOrder == FILLORDER_LSB2MSB;
  return c;
}

QByteArray TTiffFaxReader::Strip(int strip) {
  if (!tif_ || current_ < 0 || strip < 0 || uint32_t(strip) >= TIFFNumberOfStrips(tif_)) return {};
  const uint64_t count = TIFFGetStrileByteCount(tif_, uint32_t(strip));
  if (count == 0 || count > uint64_t(bytes_.size())) return {};
  QByteArray data(qsizetype(count), Qt::Uninitialized);
  if (TIFFReadRawStrip(tif_, uint32_t(strip), data.data(), tmsize_t(count)) != tmsize_t(count)) return {};
  if (reverseBits_) TIFFReverseBits(reinterpret_cast<uint8_t*>(data.data()), tmsize_t(data.size()));
  return data;
}

}  // namespace kelpo
