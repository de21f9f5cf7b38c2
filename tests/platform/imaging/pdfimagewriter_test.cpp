// The PDF writer of page pictures: stored JPEGs go in byte for byte, other pictures as
// JPEG, the result passes qpdf, and a failure leaves no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include <jpeglib.h>

#include "platform/imaging/imageencoders.h"
#include "platform/imaging/pdfimagewriter.h"
#include "support/pdftools.h"

using namespace kelpo;
using namespace kelpo::test;

namespace {

QImage Filled(int w, int h, QImage::Format format, QColor colour) {
  QImage image(w, h, format);
  image.fill(colour);
  return image;
}

// Builds an 8-bit, 4-component CMYK JPEG in memory with libjpeg, every sample 128, so the writer
// gets a JPEG whose Adobe marker makes PDF readers need an inverting Decode array.
QByteArray CmykJpeg(int w, int h) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and zero size, jpeg_mem_dest lets libjpeg allocate the output with malloc
  // and grow it, which is why the bytes are released with free once copied.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);  // writes the Adobe marker for CMYK
  jpeg_start_compress(&cinfo, TRUE);
  // One row of w * 4 samples is reused for every scanline, so the picture is a flat colour
  // whatever its height.
  std::vector<JSAMPLE> row(size_t(w) * 4, 128);
  // jpeg_write_scanlines advances next_scanline by the rows it takes, which ends the loop after
  // image_height rows.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The bytes are copied into the QByteArray before the libjpeg buffer is freed on the next line.
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  free(out);
  return bytes;
}

// The byte after the SOF0 marker's length: precision; the marker itself two bytes earlier.
qsizetype Sof0(const QByteArray& jpeg) { return jpeg.indexOf(QByteArray("\xFF\xC0", 2)); }

}  // namespace

// PassableJpeg reports width, height, component count and Adobe inversion for JPEGs that can go
// into a PDF unchanged, and nothing for the rest.
TEST(PassableJpegTest, TellsWhichJpegsPdfTakesAsTheyAre) {
  const QByteArray rgb = EncodeJpeg(Filled(40, 30, QImage::Format_RGB32, Qt::red));
  const QByteArray grey = EncodeJpeg(Filled(40, 30, QImage::Format_Grayscale8, Qt::gray));
  auto info = PassableJpeg(rgb);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Width, 40);
  EXPECT_EQ(info->Height, 30);
  EXPECT_EQ(info->Components, 3);
  EXPECT_FALSE(info->AdobeInverted);
  ASSERT_TRUE(PassableJpeg(grey));
  EXPECT_EQ(PassableJpeg(grey)->Components, 1);
  info = PassableJpeg(CmykJpeg(8, 8));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Components, 4);
  EXPECT_TRUE(info->AdobeInverted);

  QByteArray lossless = rgb;
  // The SOF0 marker is FF C0, so offset +1 is its second byte; C3 turns the frame into a lossless
  // one.
  lossless[Sof0(rgb) + 1] = char(0xC3);
  QByteArray twelveBits = rgb;
  // After FF C0 come two length bytes, then precision at +4, so this makes the frame claim 12-bit
  // samples.
  twelveBits[Sof0(rgb) + 4] = 12;
  // The refused cases are empty input, a PDF header, a JPEG cut inside its frame header (six bytes
  // past the marker, within the height field), lossless, 12-bit and a PNG.
  const QByteArray refused[] = {QByteArray(), QByteArray("%PDF-1.4"), rgb.left(Sof0(rgb) + 6), lossless, twelveBits,
                                EncodePng(Filled(4, 4, QImage::Format_RGB32, Qt::red))};
  // The first eight bytes in hex tell which refused input slipped through.
  for (const QByteArray& b : refused) EXPECT_FALSE(PassableJpeg(b)) << b.left(8).toHex().constData();
}

TEST(PdfImageWriterTest, StoredJpegsGoInUnchangedOthersAsJpegOnePagePerPicture) {
  QTemporaryDir dir;
  // A non-Latin file name checks that the path reaches the file system intact.
  const QString path = dir.filePath(QStringLiteral("стр.pdf"));
  const QByteArray wide = EncodeJpeg(Filled(300, 200, QImage::Format_RGB32, Qt::blue), 95);
  const QByteArray grey = EncodeJpeg(Filled(100, 300, QImage::Format_Grayscale8, Qt::gray), 60);
  const QByteArray cmyk = CmykJpeg(50, 60);
  // A half-transparent PNG cannot go in as it is, so the writer must decode and re-encode it; only
  // the three JPEGs are later compared byte for byte.
  const QByteArray png = EncodePng(Filled(120, 80, QImage::Format_ARGB32, QColor(0, 200, 0, 128)));
  TPdfImageWriter pdf;
  ASSERT_TRUE(pdf.Open(path));
  EXPECT_TRUE(pdf.AddPicture(wide, ImageFormat::Jpeg));
  EXPECT_TRUE(pdf.AddPicture(grey, ImageFormat::Jpeg));
  EXPECT_TRUE(pdf.AddPicture(cmyk, ImageFormat::Jpeg));
  EXPECT_TRUE(pdf.AddPicture(png, ImageFormat::Png));
  EXPECT_FALSE(pdf.AddPicture(QByteArray("broken"), ImageFormat::Png)) << "a picture that does not decode adds no page";
  // The writer keeps its output away from the target path until Finish succeeds.
  EXPECT_FALSE(QFile::exists(path)) << "nothing in place before the end";
  ASSERT_TRUE(pdf.Finish()) << pdf.Error().toStdString();

  EXPECT_EQ(QpdfProblems(path), QString());
  EXPECT_EQ(PdfPageCount(path), 4);
  const QStringList list = PdfImageList(path);
  ASSERT_EQ(list.size(), 4) << list.join('\n').toStdString();
  // All four images, the re-encoded PNG included, must be listed with the jpeg filter.
  for (const QString& l : list) EXPECT_TRUE(l.contains(QStringLiteral(" jpeg "))) << l.toStdString();
  EXPECT_TRUE(list[0].contains(QStringLiteral("300 200 rgb 3"))) << list[0].toStdString();
  EXPECT_TRUE(list[1].contains(QStringLiteral("100 300 gray 1"))) << list[1].toStdString();
  EXPECT_TRUE(list[2].contains(QStringLiteral("50 60 cmyk 4"))) << list[2].toStdString();
  const std::vector<QByteArray> images = PdfImages(path);
  ASSERT_EQ(images.size(), 4u);
  // Byte equality proves the stored JPEGs were embedded without being decoded or re-encoded.
  EXPECT_TRUE(images[0] == wide);
  EXPECT_TRUE(images[1] == grey);
  EXPECT_TRUE(images[2] == cmyk);
  // The file is the stored JPEGs and a few hundred bytes a page.
  EXPECT_LT(QFileInfo(path).size(), wide.size() + grey.size() + cmyk.size() + images[3].size() + 4 * 1024);
  // The wide picture has a landscape A4 page.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  // 841.89 x 595.276 points is A4 on its side: 297 mm and 210 mm at 72 points per 25.4 mm; the
  // portrait box next belongs to the 100 x 300 grey picture.
  EXPECT_TRUE(text.contains("/MediaBox [0 0 841.89 595.276]"));
  EXPECT_TRUE(text.contains("/MediaBox [0 0 595.276 841.89]"));
  // Four inverted ranges undo the Adobe CMYK inversion that PassableJpeg reported for the third
  // picture.
  EXPECT_TRUE(text.contains("/Decode [1 0 1 0 1 0 1 0]"));
}

TEST(PdfImageWriterTest, AFailureOrCancelLeavesTheTargetAsItWas) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("old.pdf"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The old contents are what every failure below must leave in place.
    f.write("old");
  }
  {
    TPdfImageWriter pdf;
    ASSERT_TRUE(pdf.Open(path));
    ASSERT_TRUE(pdf.AddImage(Filled(10, 10, QImage::Format_RGB32, Qt::red)));
    // Cancel after an added page must discard the work and leave the old file.
    pdf.Cancel();
  }
  {
    TPdfImageWriter dropped;  // destroyed unfinished
    ASSERT_TRUE(dropped.Open(path));
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));
  // Listing hidden files too shows that no temporary file is left beside the target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pdf")});

  TPdfImageWriter missing;
  // The directory does not exist, so Open fails and its message must name the file.
  EXPECT_FALSE(missing.Open(dir.filePath(QStringLiteral("нет/x.pdf"))));
  EXPECT_TRUE(missing.Error().contains(QStringLiteral("x.pdf"))) << missing.Error().toStdString();
}
