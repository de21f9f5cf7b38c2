// TIFF pages of every kind the row reader converts itself, and the ones it leaves to libtiff's
// RGBA reader, written here with libtiff: whole pictures and thumbnails show the right colours
// in the right places.
#include <gtest/gtest.h>

#include <QColor>
#include <QtEndian>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <sys/resource.h>
#include <sys/time.h>
#include <functional>
#include <vector>

#include <tiffio.h>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/pdfimagewriter.h"
#include "platform/imaging/rowsink.h"
#include "platform/imaging/thumbnails.h"
#include "platform/imaging/tiffcodec.h"

using namespace kelpo;

namespace {

// Describes one TIFF page for Write to produce: required photometric, bit depth and sample count,
// with LZW, contiguous, stripped, top-left, no alpha, unsigned samples unless set.
struct Layout {
  uint16_t photometric;
  uint16_t bits;
  uint16_t samples;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t compression = COMPRESSION_LZW;
  bool tiled = false;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  // When non-zero it is written as the single ExtraSamples value, marking the last sample as that
  // kind of alpha.
  uint16_t alpha = 0;  // EXTRASAMPLE_*: the last sample is alpha
  uint16_t format = SAMPLEFORMAT_UINT;
};

// 40 x 20 is not a multiple of the 16-pixel tile, so tiled pages carry padding past the right and
// bottom edges.
constexpr int kWidth = 40, kHeight = 20;

// Sample s of pixel (x, y) at full scale for the layout's bits.
using Pixels = std::function<unsigned(int x, int y, int s)>;

// Packs one row (or a tile's row) of samples MSB first.
void Pack(const Layout& layout, const Pixels& pixels, int y, int x0, int count, int first, int step,
          std::vector<uchar>& out) {
  // n counts samples, not pixels: count pixels times step samples each in a contiguous row, or one
  // per pixel in a separate plane.
  const int n = count * step;
  // Rounded up to whole bytes: 40 one-bit samples make 5 bytes, 40 four-bit samples 20.
  out.assign((size_t(n) * layout.bits + 7) / 8, 0);
  for (int i = 0; i < n; ++i) {
    // i / step gives the pixel and i % step the sample within it; first selects the plane when
    // planes are separate.
    const int x = x0 + i / step;
    // Positions beyond the page, the tile padding, are written as zero.
    const unsigned v = x < kWidth && y < kHeight ? pixels(x, y, first + i % step) : 0;
    if (layout.bits == 16) {
      // Sixteen-bit samples are stored in the machine's order, the order libtiff expects from
      // callers when writing.
      reinterpret_cast<uint16_t*>(out.data())[i] = uint16_t(v);
    } else if (layout.bits == 8) {
      out[size_t(i)] = uchar(v);
    } else {
      const size_t bit = size_t(i) * layout.bits;
      // Packs below-byte depths from the high bit: at 4 bits sample 0 shifts by 4 into the high
      // nibble and sample 1 by 0; at 1 bit sample 3 shifts by 4.
      out[bit / 8] |= uchar(v << (8 - layout.bits - bit % 8));
    }
  }
}

// Writes the page through libtiff into a temporary file and returns the file's bytes, or an empty
// array if it cannot be read back.
QByteArray Write(const Layout& layout, const Pixels& pixels) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.tif"));
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, layout.format);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, layout.planar);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, layout.orientation);
  if (layout.alpha) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &layout.alpha);
  if (layout.photometric == PHOTOMETRIC_PALETTE) {
    // The colour map has 2^bits entries per channel, 16 at 4 bits; only indices 1 and 2 get a
    // colour.
    std::vector<uint16_t> r(size_t(1) << layout.bits, 0), g(r), b(r);
    r[1] = 65535;  // index 1 red, 2 green, others black
    g[2] = 65535;
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  if (layout.compression == COMPRESSION_JPEG) {
    // libtiff is handed RGB rows and converts them to YCbCr itself before compressing.
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);  // RGB in, YCbCr stored
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
  }
  // With separate planes each sample is its own plane written whole in turn; contiguous pages have
  // one plane holding every sample of a pixel.
  const int planes = layout.planar == PLANARCONFIG_SEPARATE ? layout.samples : 1;
  const int step = planes == 1 ? layout.samples : 1;
  std::vector<uchar> row;
  if (layout.tiled) {
    // 16 x 16 tiles cover the 40 x 20 page in three columns and two rows of tiles per plane.
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    std::vector<uchar> tile;
    for (int s = 0; s < planes; ++s)
      for (int ty = 0; ty < kHeight; ty += 16)
        for (int tx = 0; tx < kWidth; tx += 16) {
          tile.clear();
          for (int r = 0; r < 16; ++r) {
            // Each tile row is packed at the full 16-pixel width, so rows past the page come out
            // as zero padding.
            Pack(layout, pixels, ty + r, tx, 16, planes == 1 ? 0 : s, step, row);
            tile.insert(tile.end(), row.begin(), row.end());
          }
          TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(s));
        }
  } else {
    // JPEG strips get 16 rows; other pages get 3, giving seven strips with the last only two rows
    // high, so a reader has to cross strip boundaries.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.compression == COMPRESSION_JPEG ? 16 : 3);
    for (int s = 0; s < planes; ++s)
      for (int y = 0; y < kHeight; ++y) {
        Pack(layout, pixels, y, 0, kWidth, planes == 1 ? 0 : s, step, row);
        TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(s));
      }
  }
  TIFFClose(tif);
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares colour channels only, each within the tolerance; alpha is left out.
bool Near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(TiffKinds, EveryKindShowsItsColoursWholeAndAsThumbnail) {
  const QColor red(255, 0, 0), cyan(0, 255, 255), black(0, 0, 0), white(255, 255, 255);
  // Left half one colour, right half another (as the picture is shown, after orientation).
  const auto halves = [](std::vector<unsigned> left, std::vector<unsigned> right) -> Pixels {
    // Captures both vectors by value so the returned function outlives the call; s picks the
    // sample of the chosen half.
    return [=](int x, int, int s) { return (x < kWidth / 2 ? left : right)[size_t(s)]; };
  };
  // Sample values are stored coordinates, so the bottom-up case stores 255 left and shows it on
  // the right; 16-bit grey must round: 0x01FF is 511, and 511 / 257 gives 1.99, so 2, where taking
  // the high byte would give 1.
  const struct {
    const char* name;
    Layout layout;
    Pixels pixels;
    QColor left, right;
    int tolerance;
  } cases[] = {
      {"bilevel G4, 0 is white", {PHOTOMETRIC_MINISWHITE, 1, 1, PLANARCONFIG_CONTIG, COMPRESSION_CCITTFAX4},
       halves({1}, {0}), black, white, 0},
      {"grey 4-bit", {PHOTOMETRIC_MINISBLACK, 4, 1}, halves({0}, {15}), black, white, 0},
      {"grey 16-bit", {PHOTOMETRIC_MINISBLACK, 16, 1}, halves({0x8000}, {0xFFFF}), QColor(128, 128, 128), white, 0},
      {"grey 16-bit rounded to the nearest", {PHOTOMETRIC_MINISBLACK, 16, 1}, halves({0x01FF}, {0xFF00}),
       QColor(2, 2, 2), QColor(254, 254, 254), 0},
      {"palette 4-bit", {PHOTOMETRIC_PALETTE, 4, 1}, halves({1}, {2}), red, QColor(0, 255, 0), 0},
      {"RGB separate planes", {PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_SEPARATE}, halves({255, 0, 0}, {10, 200, 30}), red,
       QColor(10, 200, 30), 0},
      {"RGB 16-bit tiled", {PHOTOMETRIC_RGB, 16, 3, PLANARCONFIG_CONTIG, COMPRESSION_LZW, true},
       halves({0xFFFF, 0, 0}, {0, 0xFFFF, 0xFFFF}), red, cyan, 0},
      {"CMYK 16-bit", {PHOTOMETRIC_SEPARATED, 16, 4}, halves({0xFFFF, 0, 0, 0}, {0, 0, 0, 0xFFFF}), cyan, black, 0},
      {"CMYK 8-bit separate tiled", {PHOTOMETRIC_SEPARATED, 8, 4, PLANARCONFIG_SEPARATE, COMPRESSION_NONE, true},
       halves({0, 255, 255, 0}, {0, 0, 0, 0}), red, white, 0},
      {"RGBA, right half clear", {PHOTOMETRIC_RGB, 8, 4, PLANARCONFIG_CONTIG, COMPRESSION_LZW, false,
       ORIENTATION_TOPLEFT, EXTRASAMPLE_UNASSALPHA}, halves({255, 0, 0, 255}, {0, 0, 0, 0}), red, white, 0},
      {"YCbCr in JPEG", {PHOTOMETRIC_YCBCR, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_JPEG}, halves({255, 0, 0}, {0, 0, 255}),
       red, QColor(0, 0, 255), 40},
      {"stored bottom up", {PHOTOMETRIC_MINISBLACK, 8, 1, PLANARCONFIG_CONTIG, COMPRESSION_LZW, false, ORIENTATION_BOTRIGHT},
       halves({255}, {0}), black, white, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is written and read back through the decoder, then through the thumbnail path.
    const QByteArray bytes = Write(c.layout, c.pixels);
    ASSERT_FALSE(bytes.isEmpty());
    const QImage whole = DecodeTiff(bytes);
    ASSERT_EQ(whole.size(), QSize(kWidth, kHeight));
    // Transparency is compared laid onto white, as thumbnails show it.
    const auto shown = [&](int x, int y) {
      const QColor p = whole.pixelColor(x, y);
      const int a = p.alpha();
      return QColor((p.red() * a + 255 * (255 - a)) / 255, (p.green() * a + 255 * (255 - a)) / 255,
                    (p.blue() * a + 255 * (255 - a)) / 255);
    };
    EXPECT_TRUE(Near(shown(2, 2), c.left, c.tolerance)) << shown(2, 2).name().toStdString();
    EXPECT_TRUE(Near(shown(kWidth - 3, kHeight - 3), c.right, c.tolerance)) << shown(kWidth - 3, kHeight - 3).name().toStdString();
    QSize full;
    // MakeThumbnail returns JPEG bytes and reports the page's full size through its pointer.
    const QImage thumb = DecodeJpeg(MakeThumbnail(bytes, 5, &full));
    EXPECT_EQ(full, QSize(kWidth, kHeight));
    // The 40 x 20 page gives a 100 x 50 thumbnail with the 2:1 proportions kept; the sampled
    // points sit in the left and right fifths.
    ASSERT_EQ(thumb.size(), QSize(100, 50));
    // Sixteen more levels of tolerance cover the thumbnail's own JPEG encoding.
    EXPECT_TRUE(Near(thumb.pixelColor(10, 25), c.left, c.tolerance + 16)) << thumb.pixelColor(10, 25).name().toStdString();
    EXPECT_TRUE(Near(thumb.pixelColor(90, 25), c.right, c.tolerance + 16)) << thumb.pixelColor(90, 25).name().toStdString();
  }
}

// Samples no reader here can turn into colours give neither a picture nor a thumbnail, and
// their header still tells the size.
TEST(TiffKinds, FloatSamplesAreRefusedWithTheirSize) {
  // 32-bit IEEE float grey samples are a kind that no reader here turns into colours.
  Layout layout{PHOTOMETRIC_MINISBLACK, 32, 1};
  layout.format = SAMPLEFORMAT_IEEEFP;
  const QByteArray bytes = Write(layout, [](int, int, int) { return 0u; });
  EXPECT_TRUE(DecodeTiff(bytes).isNull());
  QSize full;
  EXPECT_TRUE(MakeThumbnail(bytes, 5, &full).isEmpty());
  // Reading the size needs only the header, so it succeeds where decoding is refused.
  EXPECT_EQ(PictureSize(bytes, ImageFormat::Tiff), QSize(kWidth, kHeight));
}

// Where stored pixel (x, y) of a w x h page shows for each orientation tag: row 0 at the
// top, right, bottom or left of the page, column 0 at its left, top, right or bottom.
QPoint Shown(int o, int x, int y, int w, int h) {
  // Orientation 6, for example, puts stored row 0 on the right: on the 40 x 20 page, stored (0, 0)
  // shows at (19, 0) of the turned 20 x 40 page.
  switch (o) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {h - 1 - y, x};
    case 7: return {h - 1 - y, w - 1 - x};
    case 8: return {y, w - 1 - x};
    default: return {x, y};
  }
}

TEST(TiffKinds, EveryOrientationTurnsOrMirrorsThePageAsTagged) {
  const auto sample = [](int x, int y) { return unsigned((x * 7 + y * 13) % 256); };
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    Layout layout{PHOTOMETRIC_MINISBLACK, 8, 1};
    layout.orientation = uint16_t(o);
    const QByteArray bytes = Write(layout, [&](int x, int y, int) { return sample(x, y); });
    const QImage whole = DecodeTiff(bytes);
    // Tags 5 to 8 swap rows and columns, so the shown page is 20 x 40.
    const QSize shown = o >= 5 ? QSize(kHeight, kWidth) : QSize(kWidth, kHeight);
    ASSERT_EQ(whole.size(), shown);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const QPoint p = Shown(o, x, y, kWidth, kHeight);
        // Counts shown pixels that differ from the stored sample mapped onto them.
        wrong += whole.constScanLine(p.y())[p.x()] != sample(x, y);
      }
    EXPECT_EQ(wrong, 0);
    // The thumbnail and the reduced picture turn alike; the size given is the page's as shown.
    QSize full;
    // A turned page gives a portrait thumbnail, its 1:2 proportions kept.
    EXPECT_EQ(DecodeJpeg(MakeThumbnail(bytes, 5, &full)).size(), o >= 5 ? QSize(50, 100) : QSize(100, 50));
    EXPECT_EQ(full, shown);
    // A 10 x 10 box reduces the 40 x 20 page to 10 x 5, and a turned one to 5 x 10, each cell
    // covering 4 x 4 shown pixels.
    TReducingSink reduced(QSize(10, 10));
    ASSERT_TRUE(ReadTiffRows(bytes, reduced, {kMaxDecodedPixels, kThumbnailDecodeMemory}));
    const QImage small = reduced.Result();
    ASSERT_EQ(small.size(), o >= 5 ? QSize(5, 10) : QSize(10, 5));
    // Each cell is the average of the 4 x 4 pixels of the shown page it covers.
    for (const QPoint cell : {QPoint(0, 0), QPoint(small.width() - 1, 0), QPoint(0, small.height() - 1)}) {
      int sum = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) sum += whole.constScanLine(cell.y() * 4 + dy)[cell.x() * 4 + dx];
      // 0.51 allows rounding of the averaged value to the nearest level.
      EXPECT_NEAR(small.constScanLine(cell.y())[cell.x()], sum / 16.0, 0.51) << cell.x() << "," << cell.y();
    }
  }
}

// A fax page whose writer left the photometric tag out: 0 is white, as on any fax.
TEST(TiffKinds, AFaxPageWithoutItsPhotometricTagIsNotInverted) {
  // A one-bit G4 page where sample 1 is black; its photometric entry is renamed below.
  Layout layout{PHOTOMETRIC_MINISWHITE, 1, 1, PLANARCONFIG_CONTIG, COMPRESSION_CCITTFAX4};
  QByteArray bytes = Write(layout, [](int x, int, int) { return x < kWidth / 2 ? 1u : 0u; });
  // The entry of tag 262 becomes tag 263 (Threshholding), which readers pass over.
  const bool little = bytes.startsWith("II");
  // The first directory's offset is the 32-bit value at byte 4 of the header.
  const quint32 ifd = little ? qFromLittleEndian<quint32>(bytes.constData() + 4) : qFromBigEndian<quint32>(bytes.constData() + 4);
  // A directory starts with a 16-bit entry count.
  const int entries = little ? qFromLittleEndian<quint16>(bytes.constData() + ifd) : qFromBigEndian<quint16>(bytes.constData() + ifd);
  bool patched = false;
  for (int i = 0; i < entries; ++i) {
    // Entries are 12 bytes each and follow the 2-byte count.
    char* entry = bytes.data() + ifd + 2 + 12 * i;
    const quint16 tag = little ? qFromLittleEndian<quint16>(entry) : qFromBigEndian<quint16>(entry);
    // Tag 262 is PhotometricInterpretation.
    if (tag != 262) continue;
    if (little) qToLittleEndian<quint16>(263, entry);
    else qToBigEndian<quint16>(263, entry);
    patched = true;
  }
  ASSERT_TRUE(patched);
  // -1 shows that the layout read finds no photometric tag.
  EXPECT_EQ(ReadTiffLayout(bytes).Photometric, -1);
  const QImage page = DecodeTiff(bytes);
  ASSERT_FALSE(page.isNull());
  // Stored 1 on the left must show black, so the missing tag is taken as 0 is white.
  EXPECT_EQ(page.pixelColor(2, 2), QColor(Qt::black));
  EXPECT_EQ(page.pixelColor(kWidth - 3, 2), QColor(Qt::white));
}

// Run in a child process: the claim is refused, and the process's peak memory grows by
// less than 64 MB on the way.
bool RefusedWithoutTakingMemory(const QByteArray& bytes) {
  // ru_maxrss is the peak resident size in kilobytes on Linux, so 64 * 1024 is 64 MB.
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  // Both the decoder and the thumbnail path must refuse the same bytes.
  const bool refused = DecodeTiff(bytes).isNull() && MakeThumbnail(bytes, 5, nullptr).isEmpty();
  getrusage(RUSAGE_SELF, &after);
  return refused && after.ru_maxrss - before.ru_maxrss < 64 * 1024;
}

// A header that claims far more than its bytes hold: refused before anything is allocated
// for it.
TEST(TiffKinds, ClaimsBeyondTheFileAreRefusedWithoutTakingTheMemory) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("claims.tif"));
  const struct {
    const char* name;
    uint32_t width, height, tileSide;
    uint16_t compression;
  } cases[] = {
      {"a 32768-pixel tile on a 16-pixel page", 16, 16, 32768, COMPRESSION_ADOBE_DEFLATE},
      {"an uncompressed page of 16384 x 16384 in a few bytes", 16384, 16384, 0, COMPRESSION_NONE},
      {"an LZW page of 16384 x 16384 in a few bytes", 16384, 16384, 0, COMPRESSION_LZW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, c.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, c.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, c.compression);
    // Sixty-four zero bytes are the only strip or tile the file holds, whatever the header claims.
    const char data[64] = {};
    if (c.tileSide) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, c.tileSide);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, c.tileSide);
      // The tile claims 32768 x 32768 pixels of three bytes, about 3 GB, for a 16 x 16 page.
      TIFFWriteRawTile(tif, 0, const_cast<char*>(data), sizeof data);
    } else {
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, c.height);
      // One strip claims the whole 16384 x 16384 RGB page, 805,306,368 bytes, in 64.
      TIFFWriteRawStrip(tif, 0, const_cast<char*>(data), sizeof data);
    }
    TIFFClose(tif);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file stays under 1 KB, so any large allocation could only come from trusting the header.
    ASSERT_LT(bytes.size(), 1024);
    // EXPECT_EXIT runs the check in a child process, so the peak memory measured there is this
    // check's own.
    EXPECT_EXIT(std::exit(RefusedWithoutTakingMemory(bytes) ? 0 : 1), testing::ExitedWithCode(0), "");
  }
}

// Pages read one after another come out in order and whole, each once.
TEST(TiffKinds, ThePagesOfAFileAreReadInOneWalk) {
  QByteArray pages;
  {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    // Three hundred one-row pages, more than a byte can number, so the page index needs two
    // samples.
    for (int page = 0; page < 300; ++page) {
      TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
      TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
      TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
      // The low byte of the page number goes in the first pixel and the high byte in the second:
      // page 299 is {43, 1}.
      const uchar row[2] = {uchar(page % 256), uchar(page / 256)};
      TIFFWriteScanline(tif, const_cast<uchar*>(row), 0, 0);
      // TIFFWriteDirectory closes the page so the next fields start a new one.
      TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    pages = f.readAll();
  }
  int seen = 0, wrong = 0;
  ForEachFrame(pages, ImageFormat::Tiff, [&](const QImage& page) {
    // A null page or one out of order or repeated shows as wrong values for the running count.
    wrong += page.isNull() || page.constScanLine(0)[0] != seen % 256 || page.constScanLine(0)[1] != seen / 256;
    ++seen;
    // The callback returns true for every page.
    return true;
  });
  EXPECT_EQ(seen, 300);
  EXPECT_EQ(wrong, 0);
  // Direct access to the last page, 299, must find 1 as its high byte.
  EXPECT_EQ(DecodeFrame(pages, ImageFormat::Tiff, 299).constScanLine(0)[1], 1);
}

}  // namespace
