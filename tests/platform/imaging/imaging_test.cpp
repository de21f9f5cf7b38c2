// The imaging layer: scaled JPEG decoding, thumbnails and the four encoders.
#include <gtest/gtest.h>

#include <QColor>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/thumbnails.h"

using namespace kelpo;

namespace {

// Left half red, right half blue: a wrong scale or a swapped channel shows.
QImage halves(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  // Red fill first; a width of 1 skips the loop, so that column stays red and is not blue.
  QImage image(w, h, format);
  image.fill(QColor(200, 30, 30));
  if (w > 1) {
    for (int y = 0; y < h; ++y)
      for (int x = w / 2; x < w; ++x) image.setPixelColor(x, y, QColor(30, 30, 200));
  }
  return image;
}

// Builds a four-channel CMYK JPEG in memory; jpeg_mem_dest allocates the buffer with malloc, so it
// is copied into the QByteArray and then released with free.
QByteArray cmykJpeg(int w, int h) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  // jpeg_set_defaults reads in_color_space, so it must come after that field is set.
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(size_t(w) * 4);
  // libjpeg writes the Adobe marker, so samples are inverted: full cyan, nothing else.
  for (int x = 0; x < w; ++x) {
    row[x * 4] = 0;
    row[x * 4 + 1] = row[x * 4 + 2] = row[x * 4 + 3] = 255;
  }
  // Every scanline is the same cyan row.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  free(out);
  return bytes;
}

// Static, so the 6000 x 4000 encode is done once for every test that uses it.
const QByteArray& bigJpeg() {
  static const QByteArray bytes = EncodeJpeg(halves(6000, 4000), 90);
  return bytes;
}

// Compares red, green and blue each within tolerance; alpha is ignored.
bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

struct ThumbCase {
  const char* name;
  QByteArray bytes;
  // The type code given to MakeThumbnail; the table pairs 1 and 2 with JPEG bytes, 4 with PNG, 5
  // with TIFF and 7 with PDF.
  int fType;
  QSize full;   // expected WIDTH x HEIGHT; 0 x 0 for no thumbnail
  QSize thumb;  // expected thumbnail size
  QSize scaled; // DecodeJpegScaled(bytes, 100) size, for JPEGs
};

std::vector<ThumbCase> thumbCases() {
  const QByteArray square = EncodeJpeg(halves(300, 300));
  QImage grey(400, 200, QImage::Format_Grayscale8);
  grey.fill(90);
  // Worked sizes: 6000 x 4000 thumbs to 100 x 67 (4000 * 100 / 6000 = 66.7); read at 1/8 it is 750
  // x 500, the smallest whose long side reaches 100. The 64 x 32 CMYK page stays 64 x 32 scaled,
  // because 1/2 would give a long side of 32. Small PNGs are enlarged to 100, a 5000 x 10 strip
  // keeps at least one row, and JPEG bytes labelled as PNG give nothing.
  return {
      {"6000x4000", bigJpeg(), 1, {6000, 4000}, {100, 67}, {750, 500}},
      {"300x300", square, 2, {300, 300}, {100, 100}, {150, 150}},
      {"50x200", EncodeJpeg(halves(50, 200)), 1, {50, 200}, {25, 100}, {25, 100}},
      {"1x1000", EncodeJpeg(halves(1, 1000)), 1, {1, 1000}, {1, 100}, {1, 125}},
      {"grey", EncodeJpeg(grey), 1, {400, 200}, {100, 50}, {100, 50}},
      {"cmyk", cmykJpeg(64, 32), 1, {64, 32}, {100, 50}, {64, 32}},
      {"png 300x150", EncodePng(halves(300, 150)), 4, {300, 150}, {100, 50}, {}},
      {"png 80x80 grows", EncodePng(halves(80, 80)), 4, {80, 80}, {100, 100}, {}},
      {"png 5000x10", EncodePng(halves(5000, 10)), 4, {5000, 10}, {100, 1}, {}},
      {"tiff 20x80", EncodeTiff(halves(20, 80)), 5, {20, 80}, {25, 100}, {}},
      {"truncated", square.left(square.size() / 2), 1, {0, 0}, {}, {}},
      {"pdf", QByteArray("%PDF-1.4"), 7, {0, 0}, {}, {}},
      {"jpeg bytes as png", square, 4, {0, 0}, {}, {}},
  };
}

TEST(Imaging, ThumbnailsAndScaledDecodingTable) {
  for (const ThumbCase& c : thumbCases()) {
    SCOPED_TRACE(c.name);
    // Preset to -1 x -1 so that a failure case shows the size was written as 0 x 0 and not left
    // alone.
    QSize full(-1, -1);
    const QByteArray small = MakeThumbnail(c.bytes, c.fType, &full);
    EXPECT_EQ(full, c.full);
    if (c.thumb.isEmpty()) {
      EXPECT_TRUE(small.isEmpty());
      continue;
    }
    const QImage thumb = DecodeJpeg(small);
    ASSERT_FALSE(thumb.isNull()) << "the thumbnail is a JPEG";
    EXPECT_EQ(thumb.size(), c.thumb);
    // Only the JPEG codes have a scaled decoder to check.
    if (c.fType == 1 || c.fType == 2) {
      QSize full;
      const QImage scaled = DecodeJpegScaled(c.bytes, 100, &full);
      EXPECT_EQ(scaled.size(), c.scaled);
      EXPECT_EQ(full, c.full);
    }
  }
}

TEST(Imaging, ThumbnailKeepsTheColoursOfThePicture) {
  QSize size;
  const QImage thumb = DecodeJpeg(MakeThumbnail(bigJpeg(), 1, &size));
  ASSERT_FALSE(thumb.isNull());
  // In a 100 x 67 thumbnail, x 10 is in the red half and x 90 in the blue half.
  EXPECT_TRUE(near(thumb.pixelColor(10, 30), QColor(200, 30, 30), 12));
  EXPECT_TRUE(near(thumb.pixelColor(90, 30), QColor(30, 30, 200), 12));

  const QImage cyan = DecodeJpeg(MakeThumbnail(cmykJpeg(64, 32), 1, &size));
  ASSERT_FALSE(cyan.isNull());
  // Pure cyan coming back shows the inverted CMYK samples were read the right way round.
  EXPECT_TRUE(near(cyan.pixelColor(50, 25), QColor(0, 255, 255), 12)) << cyan.pixelColor(50, 25).name().toStdString();
}

TEST(Imaging, ScaleIsTheSmallestThatKeepsTheLongerSide) {
  const struct {
    int minLongSide;
    QSize size;
  } cases[] = {{0, {750, 500}}, {750, {750, 500}}, {751, {1500, 1000}}, {2000, {3000, 2000}},
               {3001, {6000, 4000}}, {10000, {6000, 4000}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minLongSide);
    EXPECT_EQ(DecodeJpegScaled(bigJpeg(), c.minLongSide).size(), c.size);
  }
}

TEST(Imaging, PixelLimitCountsDecodedPixelsOnly) {
  QSize full;
  // 750 * 500 is exactly the 1/8 decode, so it passes.
  EXPECT_FALSE(DecodeJpegScaled(bigJpeg(), 100, &full, 750 * 500).isNull());
  EXPECT_EQ(full, QSize(6000, 4000));
  // minLongSide 1000 needs 1/4, that is 1500 x 1000 = 1 500 000 pixels, above the limit of 375
  // 000.
  EXPECT_TRUE(DecodeJpegScaled(bigJpeg(), 1000, &full, 750 * 500).isNull());
  EXPECT_EQ(full, QSize(6000, 4000)) << "the header's size even when the decode is refused";
  EXPECT_TRUE(DecodeJpegScaled(QByteArray("no jpeg"), 100, &full).isNull());
  // Unreadable bytes leave the size invalid rather than zero.
  EXPECT_FALSE(full.isValid());
}

TEST(Imaging, StoredThumbnailsDecodeToTheCellAndOversizedOnesAreRefused) {
  const QImage fits = DecodeThumbnail(EncodeJpeg(halves(100, 60)));
  EXPECT_EQ(fits.size(), QSize(100, 60));
  // A "thumbnail" of 1600 x 800 is read at 1/8 and then shrunk: never more than the cell.
  const QImage big = DecodeThumbnail(EncodeJpeg(halves(1600, 800)));
  // 1600 x 800 at 1/8 is 200 x 100, then halved to fit the 100-pixel cell.
  EXPECT_EQ(big.size(), QSize(100, 50));
  // The limit is on decoded pixels: 2048 x 2048 whole is just within it, 2049 x 2048 not.
  QImage limit(2048, 2048, QImage::Format_Grayscale8);
  limit.fill(0);
  // 2048 x 2048 = 4 194 304 decoded pixels with a 2048 cell: no reduction, and within the limit.
  EXPECT_FALSE(DecodeThumbnail(EncodeJpeg(limit), 2048).isNull());
  EXPECT_TRUE(DecodeThumbnail(EncodeJpeg(limit.copy(0, 0, 2048, 2047).scaled(2049, 2048)), 2049).isNull());
  // The same picture read for a 100-pixel cell decodes at 1/8 and is allowed.
  EXPECT_EQ(DecodeThumbnail(EncodeJpeg(limit.scaled(2049, 2048))).size(), QSize(100, 100));
  EXPECT_TRUE(DecodeThumbnail(QByteArray("broken")).isNull());
}

TEST(Imaging, EncodersRoundTripWithTheirDecoders) {
  const QImage picture = halves(40, 20);
  const struct {
    const char* name;
    QByteArray bytes;
    ImageFormat format;
    // JPEG is lossy, so it gets a tolerance of 12; the other three must match exactly.
    int tolerance;
  } cases[] = {
      {"jpeg", EncodeJpeg(picture), ImageFormat::Jpeg, 12},
      {"png", EncodePng(picture), ImageFormat::Png, 0},
      {"tiff", EncodeTiff(picture), ImageFormat::Tiff, 0},
      {"gif", EncodeGif(picture), ImageFormat::Gif, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage back = DecodeImage(c.bytes, c.format);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_TRUE(near(back.pixelColor(5, 10), QColor(200, 30, 30), c.tolerance));
    EXPECT_TRUE(near(back.pixelColor(35, 10), QColor(30, 30, 200), c.tolerance));
  }
  // A TIFF starts with its byte-order mark and a GIF with its signature.
  EXPECT_TRUE(EncodeTiff(picture).startsWith("II*") || EncodeTiff(picture).startsWith("MM"));
  EXPECT_TRUE(EncodeGif(picture).startsWith("GIF8"));
  // An empty image encodes to empty bytes in all four formats.
  for (auto* encode : {&EncodePng, &EncodeGif}) EXPECT_TRUE(encode(QImage()).isEmpty());
  EXPECT_TRUE(EncodeTiff(QImage()).isEmpty());
  EXPECT_TRUE(EncodeJpeg(QImage()).isEmpty());
}

TEST(Imaging, GreyAndTransparency) {
  QImage grey(30, 10, QImage::Format_Grayscale8);
  grey.fill(77);
  const QImage greyBack = DecodeJpeg(EncodeJpeg(grey));
  // A grey picture stays one channel through JPEG.
  EXPECT_EQ(greyBack.format(), QImage::Format_Grayscale8);
  EXPECT_NEAR(qGray(greyBack.pixel(3, 3)), 77, 2);

  QImage clear(20, 20, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  clear.setPixelColor(0, 0, QColor(0, 0, 0));
  // JPEG and GIF have no transparency: it becomes white.
  EXPECT_TRUE(near(DecodeJpeg(EncodeJpeg(clear)).pixelColor(15, 15), Qt::white, 4));
  EXPECT_TRUE(near(DecodeImage(EncodeGif(clear), ImageFormat::Gif).pixelColor(15, 15), Qt::white, 0));
  // PNG and TIFF keep it.
  EXPECT_EQ(DecodeImage(EncodePng(clear), ImageFormat::Png).pixelColor(15, 15).alpha(), 0);
  EXPECT_EQ(DecodeImage(EncodeTiff(clear), ImageFormat::Tiff).pixelColor(15, 15).alpha(), 0);
  EXPECT_EQ(DecodeImage(EncodePng(clear), ImageFormat::Png).pixelColor(0, 0).alpha(), 255);
}

TEST(Imaging, GifColoursComeFromThePictureNotAFixedCube) {
  // A grey ramp: a fixed 216-colour cube has six grey levels 51 apart.
  QImage ramp(256, 4, QImage::Format_RGB32);
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 4; ++y) ramp.setPixel(x, y, qRgb(x, x, x));
  const QImage back = DecodeImage(EncodeGif(ramp), ImageFormat::Gif);
  ASSERT_FALSE(back.isNull());
  int worst = 0;
  for (int x = 0; x < 256; ++x) worst = std::max(worst, std::abs(qGray(back.pixel(x, 1)) - x));
  EXPECT_EQ(worst, 0) << "256 greys are 256 colours: every one kept";
}

}  // namespace
