// Pictures written by an independent writer (PIL) or cut and damaged here: what is whole is
// shown whole, and what is damaged is refused, never passed into a PDF as a blank page.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/pdfimagewriter.h"
#include "platform/imaging/thumbnails.h"
#include "support/pdftools.h"

using namespace kelpo;
using namespace kelpo::test;

namespace {

// The bytes PIL writes: script gets the output path as `out` and the Image module as Image.
QByteArray Pil(const QString& script) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("picture"));
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import sys\nfrom PIL import Image\nout = sys.argv[1]\n") + script, out});
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    ADD_FAILURE() << python.readAllStandardError().toStdString();
    return {};
  }
  QFile f(out);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A photograph-like picture: gradients and texture, so that every scan carries data.
const char* kPhoto =
    "img = Image.new('RGB', (64, 48))\n"
    "img.putdata([((x * 4) % 256, (y * 5 + x) % 256, (x * y) % 256) for y in range(48) for x in range(64)])\n";

bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format()) return false;
  for (int y = 0; y < a.height(); ++y)
    if (memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0) return false;
  return true;
}

// Offsets of the markers of a JPEG's scans (FF DA).
std::vector<qsizetype> Scans(const QByteArray& jpeg) {
  std::vector<qsizetype> at;
  for (qsizetype i = jpeg.indexOf("\xFF\xDA"); i >= 0; i = jpeg.indexOf("\xFF\xDA", i + 2)) at.push_back(i);
  return at;
}

TEST(DamagedPictures, AProgressiveJpegLackingOnlyItsEndMarkerIsWhole) {
  const QByteArray whole = Pil(QString::fromLatin1(kPhoto) + "img.save(out, 'JPEG', progressive=True, quality=90)\n");
  ASSERT_TRUE(whole.endsWith("\xFF\xD9"));
  const std::vector<qsizetype> scans = Scans(whole);
  ASSERT_GE(scans.size(), 3u);
  const QImage reference = DecodeJpeg(whole);
  ASSERT_FALSE(reference.isNull());
  const QByteArray noEnd = whole.chopped(2);
  EXPECT_TRUE(SamePixels(DecodeJpeg(noEnd), reference));
  EXPECT_FALSE(MakeThumbnail(noEnd, 1, nullptr).isEmpty());
  // Cut inside the last scan, or before it: a picture short of data.
  EXPECT_TRUE(DecodeJpeg(whole.left((scans.back() + whole.size()) / 2)).isNull());
  EXPECT_TRUE(DecodeJpeg(whole.left(scans.back())).isNull());
  EXPECT_TRUE(DecodeJpeg(whole.left(scans[1])).isNull());
}

TEST(DamagedPictures, ADamagedJpegIsLeftOutOfThePdfNotPassedAsABlankPage) {
  const QByteArray whole = Pil(QString::fromLatin1(kPhoto) + "img.save(out, 'JPEG', quality=90)\n");
  const qsizetype scan = Scans(whole).at(0);
  // The picture's data cut short, and a marker in the middle of its data.
  QByteArray marker = whole;
  marker[(scan + whole.size()) / 2] = char(0xFF);
  marker[(scan + whole.size()) / 2 + 1] = char(0xD3);
  const struct {
    const char* name;
    QByteArray bytes;
  } damaged[] = {{"cut short", whole.left((scan + whole.size()) / 2)}, {"a stray marker", marker}};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pages.pdf"));
  TPdfImageWriter pdf;
  ASSERT_TRUE(pdf.Open(path));
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(PassableJpeg(d.bytes)) << "its headers alone look whole";
    EXPECT_TRUE(DecodeJpeg(d.bytes).isNull());
    EXPECT_FALSE(pdf.AddPicture(d.bytes, ImageFormat::Jpeg));
    EXPECT_EQ(pdf.PageCount(), 0);
  }
  EXPECT_TRUE(pdf.AddPicture(whole, ImageFormat::Jpeg));
  ASSERT_TRUE(pdf.Finish());
  EXPECT_EQ(PdfPageCount(path), 1);
  EXPECT_EQ(QpdfProblems(path), QString());
}

}  // namespace
