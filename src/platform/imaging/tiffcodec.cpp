#include "platform/imaging/tiffcodec.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <tiffio.h>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/rowsink.h"
#include "platform/imaging/tiffsource.h"

namespace kelpo {
namespace {

// How the first page is stored, and how its samples become 8-bit grey, RGB or RGBA.
struct Page {
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  bool tiled = false;
  bool native = false;       // converted here; otherwise through libtiff's RGBA reader
  int colourSamples = 1;     // 1 grey or palette index, 3 RGB, 4 CMYK
  int alphaSample = -1;      // the sample that holds alpha, or -1
  bool premultiplied = false;
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;  // palette, 16 bits an entry
  int outChannels = 1;
  bool plainBytes = false;   // the stored samples are the sink's bytes (8-bit grey, RGB, RGBA)
  qint64 bufferBytes = 0;    // what reading takes besides the sink
};

void describe(TIFF* tif, Page& p) {
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &p.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &p.orientation);
  p.tiled = TIFFIsTiled(tif);
  uint16_t format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE, inkset = INKSET_CMYK;
  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric))
    p.photometric = p.samples >= 3 ? PHOTOMETRIC_RGB
                    : IsFaxCoding(compression) ? PHOTOMETRIC_MINISWHITE  // as fax machines write it
                                               : PHOTOMETRIC_MINISBLACK;
  // libjpeg inside libtiff turns YCbCr into RGB itself.
  if (compression == COMPRESSION_JPEG && p.photometric == PHOTOMETRIC_YCBCR &&
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
    p.photometric = PHOTOMETRIC_RGB;
  switch (p.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: p.colourSamples = 1; break;
    case PHOTOMETRIC_PALETTE:
      p.colourSamples = 1;
      if (p.bits > 8 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &p.red, &p.green, &p.blue)) return;
      break;
    case PHOTOMETRIC_RGB: p.colourSamples = 3; break;
    case PHOTOMETRIC_SEPARATED:
      if (inkset != INKSET_CMYK) return;
      p.colourSamples = 4;
      break;
    default: return;
  }
  const bool bitsOk = p.bits == 8 || p.bits == 16 || (p.colourSamples == 1 && (p.bits == 1 || p.bits == 2 || p.bits == 4));
  if (format != SAMPLEFORMAT_UINT || !bitsOk || p.samples < p.colourSamples || p.samples - p.colourSamples > extraCount)
    return;
  if (extraCount > 0 && p.samples > p.colourSamples &&
      (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA)) {
    p.alphaSample = p.colourSamples;
    p.premultiplied = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
  }
  p.native = true;
}

// The buffers a page's reading needs, planned before any is taken.
qint64 plan(TIFF* tif, Page& p) {
  const qint64 planes = p.planar == PLANARCONFIG_SEPARATE ? p.samples : 1;
  const qint64 converted = qint64(p.width) * 4;  // one converted row
  if (p.native) {
    if (p.tiled) return planes * qint64(TIFFTileSize64(tif)) + converted;
    if (planes == 1) return qint64(TIFFScanlineSize64(tif)) + converted;
    return planes * qint64(TIFFStripSize64(tif)) + converted;
  }
  uint32_t chunk = p.height;
  if (p.tiled) TIFFGetField(tif, TIFFTAG_TILELENGTH, &chunk);
  else TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &chunk);
  chunk = std::clamp<uint32_t>(chunk, 1, std::max<uint32_t>(p.height, 1));
  const qint64 unit = p.tiled ? qint64(TIFFTileSize64(tif)) : qint64(TIFFStripSize64(tif));
  return qint64(p.width) * chunk * 4 + planes * unit + converted;
}

inline unsigned rawSample(const uchar* base, size_t index, int bits) {
  switch (bits) {
    case 8: return base[index];
    case 16: return reinterpret_cast<const uint16_t*>(base)[index];  // libtiff swaps to host order
    default: {
      const size_t bit = index * bits;
      return (base[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
    }
  }
}

// 16 bits to 8 rounded to the nearest, as PNG readers do.
inline unsigned from16(unsigned v) { return (v * 255 + 32767) / 65535; }

inline unsigned to8(unsigned v, int bits) {
  switch (bits) {
    case 8: return v;
    case 16: return from16(v);
    default: return v * 255 / ((1u << bits) - 1);
  }
}

// count pixels of one row into out (outChannels each). planes[s] points at the row of
// sample s for separate planes, planes[0] at the row of all samples for contiguous ones.
void convertRow(const Page& p, const uchar* const* planes, int count, uchar* out) {
  const bool separate = p.planar == PLANARCONFIG_SEPARATE;
  // Plain 8-bit grey, RGB and RGB with straight alpha are already as the sink takes them.
  if (p.plainBytes && !separate) {
    std::memcpy(out, planes[0], size_t(count) * size_t(p.outChannels));
    return;
  }
  const auto sample = [&](size_t i, int s) {
    return separate ? rawSample(planes[s], i, p.bits) : rawSample(planes[0], i * p.samples + s, p.bits);
  };
  for (int i = 0; i < count; ++i, out += p.outChannels) {
    unsigned rgb[3];
    if (p.photometric == PHOTOMETRIC_PALETTE) {
      const unsigned index = sample(i, 0);
      rgb[0] = from16(p.red[index]);
      rgb[1] = from16(p.green[index]);
      rgb[2] = from16(p.blue[index]);
    } else if (p.colourSamples == 1) {
      unsigned v = to8(sample(i, 0), p.bits);
      if (p.photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
      rgb[0] = rgb[1] = rgb[2] = v;
    } else if (p.colourSamples == 3) {
      for (int c = 0; c < 3; ++c) rgb[c] = to8(sample(i, c), p.bits);
    } else {
      const unsigned k = 255 - to8(sample(i, 3), p.bits);
      for (int c = 0; c < 3; ++c) rgb[c] = (255 - to8(sample(i, c), p.bits)) * k / 255;
    }
    if (p.outChannels == 1) {
      out[0] = uchar(rgb[0]);
      continue;
    }
    unsigned alpha = 255;
    if (p.alphaSample >= 0) {
      alpha = to8(sample(i, p.alphaSample), p.bits);
      if (p.premultiplied)
        for (unsigned& c : rgb) c = alpha == 0 ? 0 : std::min(255u, c * 255 / alpha);
    }
    for (int c = 0; c < 3; ++c) out[c] = uchar(rgb[c]);
    if (p.outChannels == 4) out[3] = uchar(alpha);
  }
}

// Rows and tiles land where the page's orientation puts them: flipped here, and for the
// four orientations that turn the page by a quarter, handed to the sink transposed after the
// flip (6: rows bottom up, 8: right to left, 7: both).
struct Placer {
  const Page& page;
  TRowSink& sink;
  bool flipX = false, flipY = false;
  Placer(const Page& p, TRowSink& s) : page(p), sink(s) {
    switch (p.orientation) {
      case ORIENTATION_TOPRIGHT: flipX = true; break;
      case ORIENTATION_BOTRIGHT: flipX = flipY = true; break;
      case ORIENTATION_BOTLEFT: flipY = true; break;
      case ORIENTATION_RIGHTTOP: flipY = true; break;
      case ORIENTATION_RIGHTBOT: flipX = flipY = true; break;
      case ORIENTATION_LEFTBOT: flipX = true; break;
      default: break;
    }
  }
  void put(uint32_t y, uint32_t x0, const uchar* pixels, int count) const {
    const int row = int(flipY ? page.height - 1 - y : y);
    if (flipX) sink.Put(row, pixels, count, int(page.width - 1 - x0), -1);
    else sink.Put(row, pixels, count, int(x0), 1);
  }
};

bool transposes(uint16_t orientation) { return orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT; }

bool readTiles(TIFF* tif, const Page& p, const Placer& place) {
  uint32_t tileWidth = 0, tileHeight = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
  const int planes = p.planar == PLANARCONFIG_SEPARATE ? p.samples : 1;
  const size_t tileBytes = size_t(TIFFTileSize64(tif));
  const size_t rowBytes = size_t(TIFFTileRowSize64(tif));
  if (tileWidth == 0 || tileHeight == 0 || tileBytes == 0) return false;
  std::vector<uchar> buffer(tileBytes * planes);
  std::vector<const uchar*> rows(planes);
  std::vector<uchar> out(size_t(tileWidth) * p.outChannels);
  for (uint32_t ty = 0; ty < p.height; ty += tileHeight) {
    for (uint32_t tx = 0; tx < p.width; tx += tileWidth) {
      for (int s = 0; s < planes; ++s)
        if (TIFFReadTile(tif, buffer.data() + tileBytes * s, tx, ty, 0, uint16_t(s)) < 0) return false;
      const int count = int(std::min(tileWidth, p.width - tx));
      for (uint32_t r = 0; r < tileHeight && ty + r < p.height; ++r) {
        for (int s = 0; s < planes; ++s) rows[s] = buffer.data() + tileBytes * s + rowBytes * r;
        convertRow(p, rows.data(), count, out.data());
        place.put(ty + r, tx, out.data(), count);
      }
    }
  }
  return true;
}

bool readStrips(TIFF* tif, const Page& p, const Placer& place) {
  std::vector<uchar> out(size_t(p.width) * p.outChannels);
  if (p.planar != PLANARCONFIG_SEPARATE) {
    // Row by row: a picture in one huge compressed strip still needs one row at a time.
    std::vector<uchar> row(size_t(TIFFScanlineSize64(tif)));
    const uchar* base[1] = {row.data()};
    for (uint32_t y = 0; y < p.height; ++y) {
      if (TIFFReadScanline(tif, row.data(), y, 0) < 0) return false;
      convertRow(p, base, int(p.width), out.data());
      place.put(y, 0, out.data(), int(p.width));
    }
    return true;
  }
  // Separate planes: a strip of every plane at once, so that the samples of a pixel meet.
  uint32_t rowsPerStrip = p.height;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, p.height);
  const size_t stripBytes = size_t(TIFFStripSize64(tif));
  const size_t rowBytes = size_t(TIFFScanlineSize64(tif));  // of one plane
  std::vector<uchar> buffer(stripBytes * p.samples);
  std::vector<const uchar*> rows(p.samples);
  for (uint32_t y = 0; y < p.height; y += rowsPerStrip) {
    for (int s = 0; s < p.samples; ++s)
      if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, uint16_t(s)), buffer.data() + stripBytes * s,
                               tmsize_t(stripBytes)) < 0)
        return false;
    for (uint32_t r = 0; r < rowsPerStrip && y + r < p.height; ++r) {
      for (int s = 0; s < p.samples; ++s) rows[s] = buffer.data() + stripBytes * s + rowBytes * r;
      convertRow(p, rows.data(), int(p.width), out.data());
      place.put(y + r, 0, out.data(), int(p.width));
    }
  }
  return true;
}

// Kinds only libtiff's RGBA reader knows (subsampled YCbCr, old-style JPEG, CIE Lab): a
// strip or tile row at a time, refused above the limit by plan().
bool readThroughRgba(TIFF* tif, const Page& p, const Placer& place) {
  char message[1024];
  TIFFRGBAImage img;
  if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&img, tif, 0, message)) return false;
  // The flips are placed here, as for the other kinds.
  img.orientation = ORIENTATION_TOPLEFT;
  img.req_orientation = ORIENTATION_TOPLEFT;
  uint32_t chunk = p.height;
  if (p.tiled) TIFFGetField(tif, TIFFTAG_TILELENGTH, &chunk);
  else TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &chunk);
  chunk = std::clamp<uint32_t>(chunk, 1, p.height);
  std::vector<uint32_t> raster(size_t(p.width) * chunk);
  std::vector<uchar> out(size_t(p.width) * 4);
  bool ok = true;
  for (uint32_t y = 0; ok && y < p.height; y += chunk) {
    const uint32_t rows = std::min(chunk, p.height - y);
    img.row_offset = int(y);
    img.col_offset = 0;
    ok = TIFFRGBAImageGet(&img, raster.data(), p.width, rows) != 0;
    for (uint32_t r = 0; ok && r < rows; ++r) {
      const uint32_t* in = raster.data() + size_t(r) * p.width;
      for (uint32_t x = 0; x < p.width; ++x) {
        // R in the low byte, colour multiplied by alpha.
        const uint32_t a = TIFFGetA(in[x]);
        uchar* o = out.data() + size_t(x) * 4;
        o[0] = uchar(a == 0 ? 0 : std::min(255u, TIFFGetR(in[x]) * 255 / a));
        o[1] = uchar(a == 0 ? 0 : std::min(255u, TIFFGetG(in[x]) * 255 / a));
        o[2] = uchar(a == 0 ? 0 : std::min(255u, TIFFGetB(in[x]) * 255 / a));
        o[3] = uchar(a);
      }
      place.put(y + r, 0, out.data(), int(p.width));
    }
  }
  TIFFRGBAImageEnd(&img);
  return ok;
}

// The most a compressed byte can unpack to in each coding (deflate's and LZW's own limits,
// PackBits' 128 bytes from 2, a JPEG block of 64 samples from 2 bits); unknown codings are
// given a generous figure. Fax codings are bounded by rows instead: each row takes a bit.
qint64 mostUnpackedPerByte(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4096;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return 1024;
    default: return qint64(1) << 16;
  }
}

// Whether every strip or tile begins in the file and its stored bytes there can hold what it
// claims to unpack to, and a tile is no larger than the picture needs: a few bytes claiming a huge
// page or tile are refused before anything is allocated for them.
bool chunksBounded(TIFF* tif, const Page& p, toff_t fileSize) {
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  uint32_t chunkWidth = p.width, chunkRows = p.height;
  if (p.tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &chunkWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &chunkRows);
    // Tiles come in multiples of 16; a small picture may sit in one tile of a usual size.
    const auto enough = [](uint32_t side) { return std::max<uint64_t>((uint64_t(side) + 15) / 16 * 16, 512); };
    if (chunkWidth == 0 || chunkRows == 0 || chunkWidth > enough(p.width) || chunkRows > enough(p.height)) return false;
  } else {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &chunkRows);
    chunkRows = std::clamp<uint32_t>(chunkRows, 1, std::max<uint32_t>(p.height, 1));
  }
  const uint64_t tileBytes = p.tiled ? TIFFTileSize64(tif) : 0;
  const uint32_t chunks = TIFFNumberOfStrips(tif);  // tiles too
  const uint32_t stripsPerPlane = std::max<uint32_t>(1, (p.height + chunkRows - 1) / chunkRows);
  const uint64_t ratio = uint64_t(mostUnpackedPerByte(compression));
  const bool fax = IsFaxCoding(compression);
  for (uint32_t i = 0; i < chunks; ++i) {
    const uint64_t offset = TIFFGetStrileOffset(tif, i);
    if (offset == 0 || offset >= fileSize) return false;
    // A count past the file's end is read to the end (libtiff does), and holds no more.
    const uint64_t count = std::min<uint64_t>(TIFFGetStrileByteCount(tif, i), fileSize - offset);
    if (count == 0) return false;
    // The last strip of a plane holds only the page's remaining rows.
    const uint32_t rows = p.tiled ? chunkRows : std::min(chunkRows, p.height - std::min(p.height, (i % stripsPerPlane) * chunkRows));
    if (fax ? rows > count * 8 : (p.tiled ? tileBytes : TIFFVStripSize64(tif, rows)) > count * ratio) return false;
  }
  return true;
}

bool readPage(TIFF* tif, TTiffSource& source, TRowSink& sink, const TDecodeLimits& limits) {
  const toff_t fileSize = source.size;
  Page p;
  describe(tif, p);
  if (!PixelCountAllowed(p.width, p.height) || qint64(p.width) * p.height > limits.maxPixels) return false;
  if (p.native)
    p.outChannels = p.colourSamples == 1 && p.photometric != PHOTOMETRIC_PALETTE && p.alphaSample < 0 ? 1
                    : p.alphaSample >= 0                                                              ? 4
                                                                                                      : 3;
  else
    p.outChannels = 4;
  p.plainBytes = p.native && p.bits == 8 && p.samples == p.outChannels && !p.premultiplied &&
                 (p.photometric == PHOTOMETRIC_MINISBLACK || p.photometric == PHOTOMETRIC_RGB) &&
                 (p.alphaSample < 0 || p.alphaSample == p.samples - 1);
  const qint64 buffers = plan(tif, p);
  if (buffers <= 0 || buffers > limits.memory || !chunksBounded(tif, p, fileSize)) return false;
  const QSize size(int(p.width), int(p.height));
  if (!sink.Begin({size, size, p.outChannels, transposes(p.orientation)})) return false;
  const Placer place(p, sink);
  // A decoder that met damage and went on (libtiff's fax decoder fills the row) reports it.
  const int errorsBefore = source.errors;
  const bool read = !p.native ? readThroughRgba(tif, p, place) : p.tiled ? readTiles(tif, p, place) : readStrips(tif, p, place);
  return read && source.errors == errorsBefore;
}

// A page read whole into the image; null when it cannot be read or does not fit.
QImage decodePage(TIFF* tif, TTiffSource& source) {
  const TDecodeLimits limits{kMaxDecodedPixels, FullDecodeMemory()};
  TImageSink sink(limits.memory);
  return readPage(tif, source, sink, limits) ? sink.Image : QImage();
}

}  // namespace

TTiffPageReader::TTiffPageReader(const QByteArray& bytes) : bytes_(bytes) {
  if (bytes_.isEmpty()) return;
  source_ = std::make_unique<TTiffSource>(TTiffSource{bytes_.constData(), toff_t(bytes_.size()), 0});
  tif_ = OpenTiffSilently(source_.get(), kThumbnailDecodeMemory);
  if (tif_) current_ = 0;
}

TTiffPageReader::~TTiffPageReader() {
  if (tif_) TIFFClose(tif_);
}

int TTiffPageReader::PageCount() {
  if (!tif_) return 0;
  if (pages_ < 0) pages_ = int(TIFFNumberOfDirectories(tif_));
  return pages_;
}

bool TTiffPageReader::select(int page) {
  if (!tif_ || page < 0) return false;
  if (page == current_) return true;
  // The next page is one step along the chain; any other is found from the first.
  const bool ok = page == current_ + 1 ? TIFFReadDirectory(tif_) != 0 : TIFFSetDirectory(tif_, tdir_t(page)) != 0;
  current_ = ok ? page : -1;
  return ok;
}

bool TTiffPageReader::Read(int page, TRowSink& sink, const TDecodeLimits& limits) {
  // A huge page's buffers are planned within limits; running out of memory anyway is a page
  // not read, never the end of the program.
  try {
    if (!select(page)) return false;
    // libtiff keeps its single buffers within the page's own limit too.
    return readPage(tif_, *source_, sink, limits);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

QImage TTiffPageReader::Decode(int page) {
  try {
    return select(page) ? decodePage(tif_, *source_) : QImage();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

int CountTiffPages(const QByteArray& bytes) {
  if (bytes.isEmpty()) return 0;
  TTiffSource src{bytes.constData(), toff_t(bytes.size()), 0};
  TIFF* tif = OpenTiffSilently(&src, kThumbnailDecodeMemory);
  if (!tif) return 0;
  const int pages = int(TIFFNumberOfDirectories(tif));
  TIFFClose(tif);
  return pages;
}

bool ReadTiffRows(const QByteArray& bytes, TRowSink& sink, const TDecodeLimits& limits, int page) {
  return TTiffPageReader(bytes).Read(page, sink, limits);
}

QImage DecodeTiff(const QByteArray& bytes, int page) { return TTiffPageReader(bytes).Decode(page); }

TTiffLayout ReadTiffLayout(const QByteArray& bytes) {
  TTiffLayout layout;
  if (bytes.isEmpty()) return layout;
  TTiffSource src{bytes.constData(), toff_t(bytes.size()), 0};
  TIFF* tif = OpenTiffSilently(&src, kThumbnailDecodeMemory);
  if (!tif) return layout;
  uint16_t bits = 0, samples = 0, photometric = 0, compression = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  layout.BitsPerSample = bits;
  layout.SamplesPerPixel = samples;
  layout.Compression = compression;
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) layout.Photometric = photometric;
  uint32_t width = 0, height = 0, rowsPerStrip = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (width <= INT_MAX && height <= INT_MAX) layout.Size = QSize(int(width), int(height));
  if (!TIFFIsTiled(tif)) {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    layout.RowsPerStrip = int(std::min<uint32_t>(rowsPerStrip, std::max<uint32_t>(height, 1)));
  }
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0) {
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    layout.XResolution = x;
    layout.YResolution = y;
    layout.ResolutionUnit = unit;
  }
  TIFFClose(tif);
  return layout;
}

bool TiffKindReadable(const QByteArray& bytes) {
  if (bytes.isEmpty()) return false;
  TTiffSource src{bytes.constData(), toff_t(bytes.size()), 0};
  TIFF* tif = OpenTiffSilently(&src, kThumbnailDecodeMemory);
  if (!tif) return false;
  Page p;
  describe(tif, p);
  char message[1024];
  const bool readable = p.native || TIFFRGBAImageOK(tif, message);
  TIFFClose(tif);
  return readable;
}

qint64 TiffReadingBytes(const QByteArray& head, QSize* size) {
  if (size) *size = QSize();
  if (head.isEmpty()) return -1;
  TTiffSource src{head.constData(), toff_t(head.size()), 0};
  TIFF* tif = OpenTiffSilently(&src, kThumbnailDecodeMemory);
  if (!tif) return -1;
  Page p;
  describe(tif, p);
  const qint64 bytes = plan(tif, p);
  if (size && p.width > 0 && p.height > 0 && p.width <= INT_MAX && p.height <= INT_MAX)
    *size = QSize(int(p.width), int(p.height));
  TIFFClose(tif);
  return bytes;
}

qint64 TiffFileReadingBytes(QIODevice& device, QSize* size) {
  if (size) *size = QSize();
  // A directory with its strip tables is small; a file that asks for more is not costed here.
  TTiffDevice src{&device, qint64(16) << 20};
  TIFF* tif = OpenTiffDeviceSilently(&src, kThumbnailDecodeMemory);
  if (!tif) return -1;
  Page p;
  describe(tif, p);
  qint64 bytes = plan(tif, p);
  // libtiff reads a compressed strip or tile whole: the largest stored one counts.
  const uint64_t fileSize = uint64_t(std::max<qint64>(0, device.size()));
  uint64_t largest = 0;
  const uint32_t chunks = TIFFNumberOfStrips(tif);
  for (uint32_t i = 0; i < chunks; ++i) largest = std::max(largest, std::min(TIFFGetStrileByteCount(tif, i), fileSize));
  if (bytes >= 0) bytes += qint64(largest);
  if (size && p.width > 0 && p.height > 0 && p.width <= INT_MAX && p.height <= INT_MAX)
    *size = QSize(int(p.width), int(p.height));
  TIFFClose(tif);
  return bytes;
}

}  // namespace kelpo
