// Pictures shown as the camera held them, every frame of a multi-page file, and an edited
// picture written back as the same kind of picture it was stored as.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <tiffio.h>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/imageops.h"
#include "platform/imaging/orientation.h"
#include "platform/imaging/pdfimagewriter.h"
#include "platform/imaging/picturekind.h"
#include "platform/imaging/thumbnails.h"
#include "platform/imaging/tiffcodec.h"
#include "support/pdftools.h"
#include "support/picturefixtures.h"

using namespace kelpo;
using namespace kelpo::test;

namespace {

// Four colours far apart, so that Quarter still tells them apart after JPEG loss.
const QRgb kCorner[4] = {qRgb(230, 20, 20), qRgb(20, 200, 20), qRgb(20, 20, 230), qRgb(240, 240, 20)};

// A wide picture whose four quarters are red, green (top), blue, yellow (bottom).
QImage Quarters(int w = 160, int h = 80) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, kCorner[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)]);
  return image;
}

// The quarter colour of image nearest to c: 0 red, 1 green, 2 blue, 3 yellow.
int Quarter(QRgb c) {
  // Sum of absolute channel differences; on a tie the lower index stays.
  int best = 0, bestDistance = INT_MAX;
  for (int i = 0; i < 4; ++i) {
    const int d = std::abs(qRed(c) - qRed(kCorner[i])) + std::abs(qGreen(c) - qGreen(kCorner[i])) +
                  std::abs(qBlue(c) - qBlue(kCorner[i]));
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}

// The quarters seen at the centres of the four quarters of rect in image: TL, TR, BL, BR.
std::array<int, 4> Seen(const QImage& image, QRectF rect) {
  std::array<int, 4> seen{};
  for (int i = 0; i < 4; ++i) {
    // Samples at 25 % and 75 % of the rect, the centre of each quarter, away from the edges where
    // scaling mixes colours; for a 160 x 80 rect the top-left sample is (40, 20).
    const double fx = i % 2 ? 0.75 : 0.25, fy = i < 2 ? 0.25 : 0.75;
    seen[size_t(i)] = Quarter(image.pixel(int(rect.x() + fx * rect.width()), int(rect.y() + fy * rect.height())));
  }
  return seen;
}

// Where the stored corners appear for each tag, as the camera's standard defines it: the
// quarter seen at TL, TR, BL, BR.
const std::array<int, 4> kShown[9] = {{},           {0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1},
                                      {0, 2, 1, 3}, {2, 0, 3, 1}, {3, 1, 2, 0}, {1, 3, 0, 2}};

}  // namespace

TEST(Orientation, TheTagTurnsThePictureTheThumbnailAndTheSize) {
  const QByteArray plain = EncodeJpeg(Quarters(), 95);
  EXPECT_EQ(JpegOrientation(plain), 1);
  // The false argument writes the EXIF block little-endian, as the message says.
  EXPECT_EQ(JpegOrientation(WithOrientation(plain, 6, false)), 6) << "little-endian EXIF";
  EXPECT_EQ(JpegOrientation(WithOrientation(plain, 9)), 1) << "a value outside 1 to 8";
  // Only 30 bytes are left, ending inside the EXIF block; the tag then reads as 1.
  EXPECT_EQ(JpegOrientation(WithOrientation(plain, 6).left(30)), 1) << "cut inside the EXIF block";
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    // Tags 5 to 8 swap width and height, so 160 x 80 is shown as 80 x 160.
    EXPECT_EQ(Seen(Oriented(Quarters(), o), QRectF(0, 0, o >= 5 ? 80 : 160, o >= 5 ? 160 : 80)), kShown[o]);
    const QByteArray tagged = WithOrientation(plain, o);
    EXPECT_EQ(JpegOrientation(tagged), o);
    const QImage shown = DecodeImage(tagged, ImageFormat::Jpeg);
    ASSERT_EQ(shown.size(), o >= 5 ? QSize(80, 160) : QSize(160, 80));
    EXPECT_EQ(Seen(shown, shown.rect()), kShown[o]);
    QSize measured;
    const QImage small = DecodeImage(MakeThumbnail(tagged, 1, &measured), ImageFormat::Jpeg);
    // The size reported with the thumbnail is the shown, turned size, not the stored one.
    EXPECT_EQ(measured, shown.size());
    ASSERT_EQ(small.size(), o >= 5 ? QSize(50, 100) : QSize(100, 50));
    EXPECT_EQ(Seen(small, small.rect()), kShown[o]);
  }
}

TEST(Orientation, PdfPagesTurnTheUnchangedJpegForEveryTag) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("turned.pdf"));
  const QByteArray plain = EncodeJpeg(Quarters(), 95);
  TPdfImageWriter pdf;
  ASSERT_TRUE(pdf.Open(path));
  for (int o = 1; o <= 8; ++o) ASSERT_TRUE(pdf.AddPicture(WithOrientation(plain, o), ImageFormat::Jpeg));
  ASSERT_TRUE(pdf.Finish());
  // An empty string means the checker reported no problems.
  EXPECT_EQ(QpdfProblems(path), QString());
  const std::vector<QByteArray> images = PdfImages(path);
  ASSERT_EQ(images.size(), 8u);
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    // The JPEG goes in byte for byte, tag included, so any turning has to be done by the page.
    EXPECT_TRUE(images[size_t(o - 1)] == WithOrientation(plain, o)) << "the JPEG's bytes as stored";
    // Wide pictures get a landscape page, turned ones a portrait page.
    EXPECT_TRUE(PdfPageSize(path, o).startsWith(o >= 5 ? QStringLiteral("595.276 x 841.89")
                                                       : QStringLiteral("841.89 x 595.276")))
        << PdfPageSize(path, o).toStdString();
    const QImage page = RenderPdfPage(path, o, 24);
    ASSERT_FALSE(page.isNull());
    // The picture fills the page's width when upright (1:2 on a 1:1.41 page) and its height
    // when wide, centred.
    const QSizeF shown = o >= 5 ? QSizeF(1, 2) : QSizeF(2, 1);
    // The picture is scaled to the page's tighter side and centred; Seen then samples inside that
    // box.
    const double scale = std::min(page.width() / shown.width(), page.height() / shown.height());
    const QSizeF box = shown * scale;
    EXPECT_EQ(Seen(page, QRectF(QPointF((page.width() - box.width()) / 2, (page.height() - box.height()) / 2), box)),
              kShown[o]);
  }
}

TEST(Frames, EveryFrameOfAMultiPageTiffIsReadAndGoesIntoThePdf) {
  TTiffPage first, second, third;
  first.width = 30, first.height = 20;
  // Unset fields keep the defaults of TTiffPage, so the first page uses them all.
  second.width = 12, second.height = 40, second.value = [](int, int) { return 200; };
  third.width = 50, third.height = 10, third.bits = 1, third.photometric = PHOTOMETRIC_MINISWHITE,
  third.compression = COMPRESSION_CCITTFAX4, third.value = [](int x, int) { return x < 25 ? 1 : 0; };
  const QByteArray tiff = TiffOf({first, second, third});
  ASSERT_EQ(CountFrames(tiff, ImageFormat::Tiff), 3);
  EXPECT_EQ(DecodeFrame(tiff, ImageFormat::Tiff, 0).size(), QSize(30, 20));
  const QImage two = DecodeFrame(tiff, ImageFormat::Tiff, 1);
  EXPECT_EQ(two.size(), QSize(12, 40));
  EXPECT_EQ(qGray(two.pixel(5, 5)), 200);
  const QImage three = DecodeFrame(tiff, ImageFormat::Tiff, 2);
  EXPECT_EQ(qGray(three.pixel(5, 5)), 0);
  EXPECT_EQ(qGray(three.pixel(40, 5)), 255);
  // Index 3 is past the three pages, and a JPEG has only a frame 0, so both give null images.
  EXPECT_TRUE(DecodeFrame(tiff, ImageFormat::Tiff, 3).isNull());
  EXPECT_TRUE(DecodeFrame(EncodeJpeg(Quarters()), ImageFormat::Jpeg, 1).isNull());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("frames.pdf"));
  TPdfImageWriter pdf;
  ASSERT_TRUE(pdf.Open(path));
  EXPECT_TRUE(pdf.AddPicture(tiff, ImageFormat::Tiff));
  // One AddPicture call adds a page for each of the three frames.
  EXPECT_EQ(pdf.PageCount(), 3);
  ASSERT_TRUE(pdf.Finish());
  const QStringList list = PdfImageList(path);
  ASSERT_EQ(list.size(), 3) << list.join('\n').toStdString();
  EXPECT_TRUE(list[0].contains(QStringLiteral(" 30 20 "))) << list[0].toStdString();
  EXPECT_TRUE(list[1].contains(QStringLiteral(" 12 40 "))) << list[1].toStdString();
  // The fax page is embedded as its 1-bit CCITT data, not decoded and recompressed.
  EXPECT_TRUE(list[2].contains(QStringLiteral(" 50 10 gray 1 1 ccitt "))) << "the fax page as it is: " << list[2].toStdString();
  EXPECT_TRUE(list[0].contains(QStringLiteral(" jpeg "))) << list[0].toStdString();
  EXPECT_EQ(QpdfProblems(path), QString());
}

TEST(PictureKinds, AnEditedPictureIsWrittenAsTheKindItWasStoredAs) {
  const auto stripes = [](int x, int) { return (x / 4) % 2; };
  struct Case {
    const char* name;
    QByteArray stored;
    ImageFormat format;
    TPictureKind::Colour colour;
    int bits;
  };
  TTiffPage g4, grey, deep, rgb;
  g4.width = 64, g4.height = 40, g4.bits = 1, g4.photometric = PHOTOMETRIC_MINISWHITE, g4.value = stripes;
  g4.compression = COMPRESSION_CCITTFAX4;
  grey.width = 64, grey.height = 40, grey.compression = COMPRESSION_LZW, grey.value = [](int x, int) { return x * 3; };
  // A copy of grey at 16 bits; x * 900 reaches 56 700 at x 63, inside the 16-bit range.
  deep = grey, deep.bits = 16, deep.value = [](int x, int) { return x * 900; };
  rgb = grey, rgb.samples = 3, rgb.photometric = PHOTOMETRIC_RGB;
  QImage palette(64, 40, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(200, 10, 10), qRgb(10, 10, 200), qRgb(250, 250, 250)});
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) palette.setPixel(x, y, uint((x / 8) % 3));
  const Case cases[] = {
      {"G4 fax page", TiffOf({g4}), ImageFormat::Tiff, TPictureKind::Colour::Bilevel, 1},
      {"grey TIFF", TiffOf({grey}), ImageFormat::Tiff, TPictureKind::Colour::Grey, 8},
      {"16-bit grey TIFF", TiffOf({deep}), ImageFormat::Tiff, TPictureKind::Colour::Grey, 16},
      {"RGB TIFF", TiffOf({rgb}), ImageFormat::Tiff, TPictureKind::Colour::Rgb, 8},
      {"palette PNG", EncodePngPalette(palette), ImageFormat::Png, TPictureKind::Colour::Palette, 8},
      {"bilevel PNG", EncodePngBilevel(DecodeImage(TiffOf({g4}), ImageFormat::Tiff)), ImageFormat::Png,
       TPictureKind::Colour::Bilevel, 1},
      {"grey PNG", EncodePng(DecodeImage(TiffOf({grey}), ImageFormat::Tiff).convertToFormat(QImage::Format_Grayscale8)),
       ImageFormat::Png, TPictureKind::Colour::Grey, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPictureKind kind = PictureKindOf(c.stored, c.format);
    EXPECT_EQ(kind.colour, c.colour);
    EXPECT_EQ(kind.bitsPerSample, c.bits);
    // KeepsDepth holds just when the stored depth is 8 bits or fewer.
    EXPECT_EQ(kind.KeepsDepth(), c.bits <= 8);
    // Decoded (as RGB), turned, and written back.
    const QImage turned = RotateQuarter(DecodeImage(c.stored, c.format), 90);
    const QByteArray written = EncodeAs(turned, c.format, kind);
    const TPictureKind again = PictureKindOf(written, c.format);
    EXPECT_EQ(again.colour, c.colour);
    // A 16-bit source comes back as 8 bits: min(16, 8).
    EXPECT_EQ(again.bitsPerSample, std::min(c.bits, 8));
    // A bilevel page keeps its own compression, other TIFFs are written with LZW, and a PNG
    // reports 0.
    EXPECT_EQ(again.tiffCompression, kind.colour == TPictureKind::Colour::Bilevel ? kind.tiffCompression
                                     : c.format == ImageFormat::Tiff             ? COMPRESSION_LZW
                                                                                 : 0);
    // The pixels survive the round trip.
    const QImage back = DecodeImage(written, c.format).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), turned.size());
    int differ = 0;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x)
        differ += std::abs(qGray(back.pixel(x, y)) - qGray(turned.pixel(x, y))) > 2;
    EXPECT_EQ(differ, 0);
  }
}

TEST(PictureKinds, ABilevelPageStaysSmall) {
  // A fax page: text-like blocks on white.
  TTiffPage fax;
  fax.width = 1700, fax.height = 2200, fax.bits = 1, fax.photometric = PHOTOMETRIC_MINISWHITE;
  fax.compression = COMPRESSION_CCITTFAX4;
  // Blocks 12 rows high in every 40 and 70 columns wide in every 90, between x 100 and 1600; the
  // rest is white.
  fax.value = [](int x, int y) { return (y % 40 < 12 && x % 90 < 70 && x > 100 && x < 1600) ? 1 : 0; };
  const QByteArray stored = TiffOf({fax});
  const QImage turned = RotateQuarter(DecodeImage(stored, ImageFormat::Tiff), 90);
  const QByteArray written = EncodeAs(turned, ImageFormat::Tiff, PictureKindOf(stored, ImageFormat::Tiff));
  // A fraction of what the same page takes as a colour TIFF.
  EXPECT_LT(written.size() * 5, EncodeTiff(turned).size()) << written.size();
  const TTiffLayout layout = ReadTiffLayout(written);
  // The rewrite is still one bit per pixel with G4, the kind the page was stored as.
  EXPECT_EQ(layout.BitsPerSample, 1);
  EXPECT_EQ(layout.Compression, COMPRESSION_CCITTFAX4);
}
