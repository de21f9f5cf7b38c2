// Fax-coded TIFF pages go into page PDFs as they are stored (CCITTFaxDecode) and show the same
// pixels as the TIFF; pages that cannot pass are decoded.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <tiffio.h>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/pdfimagewriter.h"
#include "platform/imaging/tifffax.h"
#include "support/pdftools.h"
#include "support/picturefixtures.h"

using namespace kelpo;
using namespace kelpo::test;

namespace {

// Runs of many lengths, and a block at the top right: the coder's 1-D and 2-D modes all occur.
int FaxBit(int x, int y) { return ((x / 5 + y / 3) % 3 == 0) || (x > 80 && y < 10) ? 1 : 0; }

TTiffPage FaxPage(int compression, int photometric) {
  TTiffPage p;
  p.width = 97, p.height = 61, p.bits = 1, p.compression = compression, p.photometric = photometric;
  p.value = FaxBit;
  return p;
}

// How many pixels of page 1 differ from the TIFF page, sampled at the middle of each of its
// pixels as the fitted picture lies on the A4 page drawn at 144 dpi (enough dots a pixel that
// poppler does not smooth them).
int DifferingPixels(const QString& pdf, const TTiffPage& page) {
  const QImage drawn = RenderPdfPage(pdf, 1, 144);
  if (drawn.isNull()) return -1;
  const double scale = std::min(double(drawn.width()) / page.width, double(drawn.height()) / page.height);
  const double left = (drawn.width() - page.width * scale) / 2, top = (drawn.height() - page.height * scale) / 2;
  int differ = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const bool black = qGray(drawn.pixel(int(left + (x + 0.5) * scale), int(top + (y + 0.5) * scale))) < 128;
      const bool bit = page.value(x, y) != 0;
      differ += black != (page.photometric == PHOTOMETRIC_MINISWHITE ? bit : !bit);
    }
  return differ;
}

// The value of a LONG or SHORT entry of the first directory of a little-endian TIFF set to
// value (as far as the type holds it).
void SetFirstDirectoryEntry(QByteArray& tiff, int tag, quint32 value) {
  auto u16 = [&](qsizetype at) { return quint16(uchar(tiff[at]) | uchar(tiff[at + 1]) << 8); };
  const qsizetype ifd = qsizetype(u16(4) | quint32(u16(6)) << 16);
  for (int i = 0; i < u16(ifd); ++i) {
    const qsizetype entry = ifd + 2 + i * 12;
    if (u16(entry) != tag) continue;
    if (u16(entry + 2) == TIFF_SHORT) value = std::min<quint32>(value, 0xFFFF);
    for (int b = 0; b < 4; ++b) tiff[entry + 8 + b] = char(value >> (8 * b));
  }
}

// A fax page turned by its orientation tag passes as it is, placed turned; a page whose
// coded rows are damaged is not passed as a blank page but left out, and the export says so.
TEST(FaxPdf, ATurnedFaxPagePassesTurnedAndADamagedOneIsLeftOut) {
  TTiffPage turned = FaxPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE);
  turned.width = 40, turned.height = 20, turned.orientation = ORIENTATION_RIGHTTOP;
  turned.value = [](int x, int) { return x < 20 ? 1 : 0; };  // stored left half black
  const QByteArray tiff = TiffOf({turned});
  TTiffPage plain = FaxPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE);
  plain.height = 400;
  QByteArray damaged = TiffOf({plain});
  // The middle of the coded rows becomes noise, which breaks Group 4's codes.
  {
    TTiffFaxReader reader(damaged);
    ASSERT_TRUE(reader.Coding(0));
    const QByteArray strip = reader.Strip(0);
    const qsizetype at = damaged.indexOf(strip);
    ASSERT_GT(at, 0);
    quint32 noise = 2463534242u;
    for (qsizetype i = at + strip.size() / 3; i < at + 2 * strip.size() / 3; ++i) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      damaged[i] = char(noise);
    }
  }
  ASSERT_TRUE(DecodeImage(damaged, ImageFormat::Tiff).isNull());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("turned.pdf"));
  TPdfImageWriter pdf;
  ASSERT_TRUE(pdf.Open(path));
  EXPECT_TRUE(pdf.AddPicture(tiff, ImageFormat::Tiff));
  EXPECT_FALSE(pdf.AddPicture(damaged, ImageFormat::Tiff));
  EXPECT_EQ(pdf.PageCount(), 1);
  ASSERT_TRUE(pdf.Finish());
  EXPECT_EQ(QpdfProblems(path), QString());
  const QStringList list = PdfImageList(path);
  ASSERT_EQ(list.size(), 1);
  EXPECT_TRUE(list[0].contains(QStringLiteral(" 40 20 gray 1 1 ccitt "))) << list[0].toStdString();
  // Turned a quarter clockwise: the stored left half is the shown top half.
  const QImage drawn = RenderPdfPage(path, 1, 20);
  ASSERT_FALSE(drawn.isNull());
  EXPECT_LT(drawn.width(), drawn.height()) << "a portrait page for a tall picture";
  EXPECT_LT(qGray(drawn.pixel(drawn.width() / 2, drawn.height() * 3 / 10)), 64);
  EXPECT_GT(qGray(drawn.pixel(drawn.width() / 2, drawn.height() * 7 / 10)), 192);
  const QImage decoded = DecodeImage(tiff, ImageFormat::Tiff);
  ASSERT_EQ(decoded.size(), QSize(20, 40));
  EXPECT_EQ(qGray(decoded.pixel(10, 5)), 0);
  EXPECT_EQ(qGray(decoded.pixel(10, 35)), 255);
}

}  // namespace

TEST(FaxPdf, FaxCodedPagesPassAsTheyAreAndShowTheTiffsPixels) {
  struct Case {
    const char* name;
    TTiffPage page;
    int images;        // picture objects on the page
    const char* enc;   // as pdfimages lists them
  };
  TTiffPage strips = FaxPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE);
  strips.rowsPerStrip = 7;
  TTiffPage lowBitFirst = FaxPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE);
  lowBitFirst.fillOrder = FILLORDER_LSB2MSB;
  TTiffPage g3TwoD = FaxPage(COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE);
  g3TwoD.faxOptions = GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS;
  g3TwoD.rowsPerStrip = 20;
  TTiffPage tooManyStrips = FaxPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE);
  tooManyStrips.height = TTiffFaxReader::kMaxStrips + 20, tooManyStrips.rowsPerStrip = 1;
  const Case cases[] = {
      {"Group 4, min-is-white", FaxPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE), 1, "ccitt"},
      {"Group 4, min-is-black", FaxPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISBLACK), 1, "ccitt"},
      {"Group 4 in strips of 7 rows", strips, 9, "ccitt"},
      {"Group 4, first pixel in the low bit", lowBitFirst, 1, "ccitt"},
      {"Group 3 one-dimensional, min-is-black", FaxPage(COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISBLACK), 1, "ccitt"},
      {"Group 3 two-dimensional with fill bits, in strips", g3TwoD, 4, "ccitt"},
      {"modified Huffman", FaxPage(COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE), 1, "ccitt"},
      {"a strip a row: decoded", tooManyStrips, 1, "image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray tiff = TiffOf({c.page});
    ASSERT_FALSE(DecodeImage(tiff, ImageFormat::Tiff).isNull());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fax.pdf"));
    TPdfImageWriter pdf;
    ASSERT_TRUE(pdf.Open(path));
    EXPECT_TRUE(pdf.AddPicture(tiff, ImageFormat::Tiff));
    ASSERT_TRUE(pdf.Finish()) << pdf.Error().toStdString();
    EXPECT_EQ(QpdfProblems(path), QString());
    EXPECT_EQ(PdfPageCount(path), 1);
    const QStringList list = PdfImageList(path);
    ASSERT_EQ(list.size(), c.images) << list.join('\n').toStdString();
    for (const QString& l : list)
      EXPECT_TRUE(l.contains(QStringLiteral(" gray 1 1 %1 ").arg(QLatin1String(c.enc)))) << l.toStdString();
    EXPECT_EQ(DifferingPixels(path, c.page), 0);
  }
}

TEST(FaxPdf, EveryPageOfAMixedTiffAndAStripClaimingMoreThanTheFileHolds) {
  // A fax page between two grey ones: each page as it can go.
  TTiffPage grey;
  grey.width = 30, grey.height = 20;
  const QByteArray mixed = TiffOf({grey, FaxPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE), grey});
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("mixed.pdf"));
  TPdfImageWriter pdf;
  ASSERT_TRUE(pdf.Open(path));
  EXPECT_TRUE(pdf.AddPicture(mixed, ImageFormat::Tiff));

  // Its strip said to be 65535 bytes long in a file of a few hundred: never passed as it is.
  QByteArray damaged = TiffOf({FaxPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE)});
  ASSERT_LT(damaged.size(), 65535);
  SetFirstDirectoryEntry(damaged, TIFFTAG_STRIPBYTECOUNTS, 0xFFFFFFF0u);
  TTiffFaxReader reader(damaged);
  ASSERT_EQ(reader.PageCount(), 1);
  EXPECT_FALSE(reader.Coding(0));
  const bool added = pdf.AddPicture(damaged, ImageFormat::Tiff);
  ASSERT_TRUE(pdf.Finish()) << pdf.Error().toStdString();
  EXPECT_EQ(pdf.PageCount(), added ? 4 : 3);
  const QStringList list = PdfImageList(path);
  ASSERT_EQ(list.size(), added ? 4 : 3) << list.join('\n').toStdString();
  EXPECT_TRUE(list[0].contains(QStringLiteral(" 30 20 gray "))) << list[0].toStdString();
  EXPECT_TRUE(list[1].contains(QStringLiteral(" 97 61 gray 1 1 ccitt "))) << list[1].toStdString();
  EXPECT_TRUE(list[2].contains(QStringLiteral(" 30 20 gray "))) << list[2].toStdString();
  if (added) {
    EXPECT_FALSE(list[3].contains(QStringLiteral("ccitt"))) << list[3].toStdString();
  }
  EXPECT_EQ(QpdfProblems(path), QString());
}
