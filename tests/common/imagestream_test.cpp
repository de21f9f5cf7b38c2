/*
 * Tests LoadImageStream, which decodes a picture from an open QIODevice into a QImage, choosing
 * the decoder by file-type code: 1 and 2 JPEG, 3 GIF, 4 PNG, 5 and 6 TIFF. Every sample is built
 * by Qt, libjpeg, libpng, libtiff or a small GIF writer, and each draws the same four-colour
 * quadrants, so expectQuadrants can check any result. load copies a starting image into the view,
 * which shows whether a call cleared, kept or replaced it. The tests cover format variants,
 * truncation and garbage, wrong codes, stream position, null arguments and an oversized header.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "common/imagestream.h"

using namespace kelpo;

namespace {

constexpr int kW = 16, kH = 8;
// The colours differ widely in every channel, so a lossy JPEG still lands within tolerance of the
// right one.
const QRgb kColours[4] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(20, 40, 210), qRgb(250, 250, 250)};

// Four solid quadrants: left top red, right top green, left bottom blue, right bottom white.
int quadrant(int x, int y) { return (y >= kH / 2 ? 2 : 0) + (x >= kW / 2 ? 1 : 0); }

QImage quadrants() {
  QImage image(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) image.setPixel(x, y, kColours[quadrant(x, y)]);
  return image;
}

// Encodes into memory through a QBuffer. A failed save records a failure and returns whatever was
// written.
QByteArray saveWithQt(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, 95)) << format;
  return bytes;
}

// QImageWriter is needed because QImage::save has no switch for progressive scans.
QByteArray saveProgressiveJpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(95);
  writer.setProgressiveScanWrite(true);
  EXPECT_TRUE(writer.write(image));
  return bytes;
}

// GIF writer good enough for small pictures: a literal code per pixel, with a clear code
// every two pixels so the code size stays at 3 bits.
QByteArray makeGif() {
  QByteArray gif("GIF89a");
  auto le16 = [&](int v) { gif.append(char(v & 0xFF)).append(char(v >> 8)); };
  // GIF stores the logical screen size as little-endian 16-bit values; the image descriptor below
  // repeats it.
  le16(kW);
  le16(kH);
  gif.append(char(0x91)).append('\0').append('\0');  // global table of 4 colours
  for (QRgb c : kColours) gif.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
  gif.append(char(0x2C));
  le16(0);
  le16(0);
  le16(kW);
  le16(kH);
  // With a minimum code size of 2, the clear code is 4 and the end code is 5, and codes start at 3
  // bits.
  gif.append('\0').append(char(2));  // no local table; minimum code size 2
  QByteArray data;
  quint32 acc = 0;
  int bits = 0;
  // Codes are packed least significant bit first into acc, and each whole byte is moved to data.
  // Leftover bits are padded into one last byte after the end code.
  auto put = [&](int code) {
    acc |= quint32(code) << bits;
    bits += 3;
    while (bits >= 8) {
      data.append(char(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (int i = 0; i < kW * kH; ++i) {
    if (i % 2 == 0) put(4);  // clear
    // The quadrant index is also the palette index, because the table was written in kColours
    // order.
    put(quadrant(i % kW, i / kW));
  }
  put(5);  // end of information
  if (bits > 0) data.append(char(acc & 0xFF));
  // Image data goes out in sub-blocks of at most 255 bytes, each preceded by its length. The empty
  // block and the trailer byte after the loop close the file.
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const QByteArray block = data.mid(at, 255);
    gif.append(char(block.size())).append(block);
  }
  gif.append('\0').append(char(0x3B));
  return gif;
}

QByteArray makeTiff(bool alpha, uint16_t compression) {
  // TIFFOpen writes to a path, so the file goes through a temporary folder that is removed on
  // return, after its bytes are read back.
  QTemporaryDir dir;
  const QByteArray path = (dir.path() + "/t.tif").toLocal8Bit();
  TIFF* tif = TIFFOpen(path.constData(), "w");
  const int channels = alpha ? 4 : 3;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  // Two rows per strip gives four strips, so the truncation test can cut between strips.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
  if (alpha) {
    uint16_t kind = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  std::vector<uint8_t> row(kW * channels);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const QRgb c = kColours[quadrant(x, y)];
      uint8_t* p = &row[x * channels];
      p[0] = qRed(c);
      p[1] = qGreen(c);
      p[2] = qBlue(c);
      // Alpha is fully opaque, so associated alpha leaves the colour samples unchanged.
      if (alpha) p[3] = 255;
    }
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
  QFile f(QString::fromLocal8Bit(path));
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// CMYK as Adobe writes it (inverted samples, Adobe marker), which Qt cannot produce.
QByteArray makeAdobeCmykJpeg() {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  // jpeg_mem_dest allocates the output buffer. It is copied into a QByteArray below and then
  // released with free.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = kW;
  cinfo.image_height = kH;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(kW * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < kW; ++x) {
      // next_scanline is the row about to be written, so it serves as y.
      const QRgb c = kColours[quadrant(x, int(cinfo.next_scanline))];
      // K = 0 plain, so inverted C = R, M = G, Y = B and inverted K = 255
      JSAMPLE* p = &row[x * 4];
      p[0] = JSAMPLE(qRed(c));
      p[1] = JSAMPLE(qGreen(c));
      p[2] = JSAMPLE(qBlue(c));
      p[3] = 255;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  free(out);
  return bytes;
}

// Qt writes no interlaced PNG; libpng does.
QByteArray makeInterlacedPng() {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  QByteArray bytes;
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, size_t length) {
        // The write callback appends each chunk to the QByteArray passed as the io pointer. With
        // output in memory, the flush callback is left null.
        static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(length));
      },
      nullptr);
  png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const QImage image = quadrants().convertToFormat(QImage::Format_RGB888);
  std::vector<png_bytep> rows(kH);
  // RGB888 scanlines match the 8-bit RGB layout declared in IHDR, so libpng receives them as they
  // are.
  for (int y = 0; y < kH; ++y) rows[y] = const_cast<png_bytep>(image.constScanLine(y));
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// Starting from start lets a caller tell whether the call cleared, kept or replaced the image.
QImage load(const QByteArray& bytes, int fType, QImage start = QImage()) {
  QBuffer stream;
  stream.setData(bytes);
  stream.open(QIODevice::ReadOnly);
  QImage view = start;
  LoadImageStream(&view, &stream, fType);
  return view;
}

// Samples one pixel in from each corner, away from the quadrant borders where JPEG blurs colours.
// The transparent (0,0) pixel of the alpha sample is therefore never read.
void expectQuadrants(const QImage& image, int tolerance, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.size(), QSize(kW, kH));
  for (int y : {1, kH - 2})
    for (int x : {1, kW - 2}) {
      const QRgb got = image.pixel(x, y), want = kColours[quadrant(x, y)];
      EXPECT_NEAR(qRed(got), qRed(want), tolerance) << x << "," << y;
      EXPECT_NEAR(qGreen(got), qGreen(want), tolerance) << x << "," << y;
      EXPECT_NEAR(qBlue(got), qBlue(want), tolerance) << x << "," << y;
    }
}

// tolerance is the allowed per-channel difference: 12 for lossy JPEG and 0 for the lossless
// formats.
struct Sample {
  const char* name;
  QByteArray bytes;
  int fType;
  int tolerance;
};

std::vector<Sample> samples() {
  // ARGB32 makes Qt write a PNG with alpha; pixel (0,0) is fully transparent.
  QImage withAlpha = quadrants().convertToFormat(QImage::Format_ARGB32);
  withAlpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
  return {
      {"jpeg as JPG", saveWithQt(quadrants(), "JPG"), 1, 12},
      {"jpeg as JPEG", saveWithQt(quadrants(), "JPG"), 2, 12},
      {"progressive jpeg", saveProgressiveJpeg(quadrants()), 1, 12},
      {"adobe cmyk jpeg", makeAdobeCmykJpeg(), 1, 12},
      {"gif", makeGif(), 3, 0},
      {"png", saveWithQt(quadrants(), "PNG"), 4, 0},
      {"png with alpha", saveWithQt(withAlpha, "PNG"), 4, 0},
      {"tiff as TIF", makeTiff(false, COMPRESSION_NONE), 5, 0},
      {"lzw tiff with alpha as TIFF", makeTiff(true, COMPRESSION_LZW), 6, 0},
  };
}

}  // namespace

TEST(LoadImageStream, DecodesEachPictureTypeByItsCode) {
  for (const Sample& s : samples()) expectQuadrants(load(s.bytes, s.fType), s.tolerance, s.name);
}

TEST(LoadImageStream, GreyAndSixteenBitAndInterlacedPictures) {
  const QImage grey = quadrants().convertToFormat(QImage::Format_Grayscale8);
  // A grey JPEG must come back as Format_Grayscale8 and not be expanded to colour.
  const QImage fromJpeg = load(saveWithQt(grey, "JPG"), 1);
  ASSERT_FALSE(fromJpeg.isNull());
  EXPECT_EQ(fromJpeg.format(), QImage::Format_Grayscale8);
  EXPECT_NEAR(qGray(fromJpeg.pixel(1, 1)), qGray(grey.pixel(1, 1)), 8);

  // RGBX64 makes Qt write 16 bits per sample; a tolerance of 1 allows for rounding down to 8.
  const QImage deep = load(saveWithQt(quadrants().convertToFormat(QImage::Format_RGBX64), "PNG"), 4);
  expectQuadrants(deep, 1, "16-bit png");

  expectQuadrants(load(makeInterlacedPng(), 4), 0, "interlaced png");
  expectQuadrants(load(saveWithQt(quadrants().convertToFormat(QImage::Format_Indexed8), "PNG"), 4), 0,
                  "palette png");
}

TEST(LoadImageStream, TruncatedOrBrokenStreamsNeverGiveAPartPicture) {
  // previous is a real image, so a null result proves the view was cleared and not left as it was.
  const QImage previous = quadrants();
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.name);
    const QImage whole = load(s.bytes, s.fType);
    // every cut either loses the picture or only trailing bytes that no row needed
    for (qsizetype keep = 0; keep < s.bytes.size(); ++keep) {
      // Every prefix length from 0 up to one byte short of the whole is tried.
      const QImage cut = load(s.bytes.left(keep), s.fType, previous);
      if (!cut.isNull()) {
        EXPECT_EQ(cut, whole) << "kept " << keep << " of " << s.bytes.size();
      }
    }
    // Half the bytes always loses rows. Four real bytes followed by 300 filler bytes is garbage
    // behind a plausible start.
    EXPECT_TRUE(load(s.bytes.left(s.bytes.size() / 2), s.fType, previous).isNull());
    EXPECT_TRUE(load(s.bytes.left(4) + QByteArray(300, char(0xA5)), s.fType, previous).isNull());
  }
}

TEST(LoadImageStream, PictureWhoseRowsAreAllThereSurvivesAMissingEnd) {
  // a JPEG without its end marker and a PNG without its closing chunk still show every row
  const QByteArray jpeg = saveWithQt(quadrants(), "JPG");
  // The JPEG end marker is the last two bytes. The PNG IEND chunk is twelve bytes: length, type
  // and CRC, with no data.
  expectQuadrants(load(jpeg.chopped(2), 1), 12, "jpeg without EOI");
  const QByteArray png = saveWithQt(quadrants(), "PNG");
  expectQuadrants(load(png.chopped(12), 4), 0, "png without IEND");
}

TEST(LoadImageStream, FormatComesFromTheCodeNotTheBytes) {
  const QByteArray png = saveWithQt(quadrants(), "PNG");
  const QByteArray jpeg = saveWithQt(quadrants(), "JPG");
  // A non-null 3x3 image, so both clearing and keeping can be seen.
  const QImage previous(3, 3, QImage::Format_RGB32);
  // a picture code of another format decodes nothing: the view becomes empty
  EXPECT_TRUE(load(png, 1, previous).isNull());
  EXPECT_TRUE(load(jpeg, 4, previous).isNull());
  EXPECT_TRUE(load(png, 5, previous).isNull());
  EXPECT_TRUE(load(jpeg, 3, previous).isNull());
  // codes that are no pictures leave the view as it was
  for (int code : {7, 8, 23, 24, 0, -1}) EXPECT_EQ(load(png, code, previous), previous) << code;
}

TEST(LoadImageStream, ReadsFromTheCurrentPositionWithoutRewinding) {
  const QByteArray png = saveWithQt(quadrants(), "PNG");
  QBuffer stream;
  // The six-byte prefix puts the PNG signature away from position 0.
  stream.setData("prefix" + png);
  stream.open(QIODevice::ReadOnly);
  QImage view;
  LoadImageStream(&view, &stream, 4);
  EXPECT_TRUE(view.isNull()) << "the prefix is no PNG";
  // Seeking to 6 skips "prefix", so the second call starts exactly at the signature.
  stream.seek(6);
  LoadImageStream(&view, &stream, 4);
  expectQuadrants(view, 0, "after seeking past the prefix");
}

TEST(LoadImageStream, MissingViewOrStreamDoesNothing) {
  QBuffer stream;
  stream.setData(saveWithQt(quadrants(), "PNG"));
  stream.open(QIODevice::ReadOnly);
  // With no view, nothing is read: the position stays at 0.
  LoadImageStream(nullptr, &stream, 4);
  EXPECT_EQ(stream.pos(), 0);
  const QImage previous = quadrants();
  QImage view = previous;
  LoadImageStream(&view, nullptr, 4);
  EXPECT_EQ(view, previous);
  // This buffer is never opened, so the view must stay as it was.
  QBuffer closed;
  closed.setData(saveWithQt(quadrants(), "PNG"));
  LoadImageStream(&view, &closed, 4);
  EXPECT_EQ(view, previous);
}

TEST(LoadImageStream, HugeDimensionsAreRefusedWithoutAllocating) {
  // a PNG header claiming 100000 x 100000 pixels, followed by nothing useful
  QByteArray png = saveWithQt(quadrants(), "PNG");
  const uchar dims[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
  // Bytes 16 to 23 are the IHDR width and height, big-endian.
  png.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
  // the header checksum now fails, so also fix it: CRC over "IHDR" + 13 data bytes
  quint32 crc = 0xFFFFFFFFu;
  // Bitwise CRC-32 over bytes 12 to 28, the chunk type plus its 13 data bytes. The result is
  // stored big-endian at bytes 29 to 32.
  for (int i = 12; i < 29; ++i) {
    crc ^= uchar(png[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
  EXPECT_TRUE(load(png, 4, quadrants()).isNull());
}
