// Pictures whose headers claim huge sizes, fed to the adding path (PreparePage) in a child
// process each, which reports its peak memory above what it held before: every class gives a
// thumbnail or is refused (stored without one, named in the adding message), within its bound.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <iostream>
#include <vector>

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "common/filetypes.h"
#include "images/kelpoimagesframe.h"
#include "platform/imaging/thumbnails.h"
#include "support/childrole.h"

namespace kelpo::test {
namespace {

// A /proc/self/status figure in KiB.
qint64 StatusKb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
    if (line.startsWith(key)) return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// Prepares the file named by KELPO_PAGE_PATH; prints "<thumbnail bytes> <width> <height> <peak KiB>".
const bool prepareRole = RegisterChildRole("prepare-page", []() -> int {
  QFile reset(QStringLiteral("/proc/self/clear_refs"));
  if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return 2;  // the peak starts again here
  reset.close();
  const qint64 before = StatusKb("VmRSS:");
  const TPreparedPage page = TKelpoImagesFrame::PreparePage(qEnvironmentVariable("KELPO_PAGE_PATH"));
  const qint64 peak = StatusKb("VmHWM:");
  std::cout << page.Small.size() << " " << page.Width << " " << page.Height << " " << peak - before << std::endl;
  return page.State == TPreparedPage::TState::Ready ? 0 : 1;
});

// A progressive JPEG of a few hundred bytes for any size: one AC scan a component, each
// covering all its blocks with end-of-band runs of 32767 (no DC scan, which libjpeg only
// warns about). libjpeg keeps the coefficients of the whole picture all the same.
QByteArray ProgressiveJpeg(int width, int height, bool colour) {
  QByteArray b("\xFF\xD8", 2);
  const auto u16 = [&](int v) { b.append(char(v >> 8)).append(char(v & 0xFF)); };
  b.append("\xFF\xDB", 2);
  u16(67);
  b.append(char(0)).append(QByteArray(64, 1));
  b.append("\xFF\xC2", 2);
  const int n = colour ? 3 : 1;
  u16(8 + 3 * n);
  b.append(char(8));
  u16(height);
  u16(width);
  b.append(char(n));
  for (int c = 0; c < n; ++c) b.append(char(c + 1)).append(char(colour && c == 0 ? 0x22 : 0x11)).append(char(0));
  // One AC code, "0", for EOB14: a run of 2^14 blocks plus 14 more bits.
  b.append("\xFF\xC4", 2);
  u16(20);
  b.append(char(0x10)).append(char(1)).append(QByteArray(15, 0)).append(char(0xE0));
  const int mcu = colour ? 16 : 8;
  const qint64 mcusAcross = (width + mcu - 1) / mcu, mcusDown = (height + mcu - 1) / mcu;
  for (int c = 0; c < n; ++c) {
    b.append("\xFF\xDA", 2);
    u16(8);
    b.append(char(1)).append(char(c + 1)).append(char(0)).append(char(1)).append(char(63)).append(char(0));
    // A single-component scan covers the component's own blocks (not the MCU padding).
    const int factor = colour && c == 0 ? 2 : 1;
    const qint64 across = colour ? (qint64(width) * factor / 2 + 7) / 8 : mcusAcross;
    const qint64 down = colour ? (qint64(height) * factor / 2 + 7) / 8 : mcusDown;
    const qint64 runs = (across * down + 32766) / 32767;
    quint32 acc = 0;
    int bits = 0;
    const auto put = [&](quint32 value, int count) {
      acc = (acc << count) | value;
      bits += count;
      while (bits >= 8) {
        const char byte = char((acc >> (bits - 8)) & 0xFF);
        b.append(byte);
        if (byte == char(0xFF)) b.append(char(0));
        bits -= 8;
      }
    };
    for (qint64 r = 0; r < runs; ++r) put(0x3FFF, 15);  // "0" then 14 ones
    if (bits > 0) put((1u << (8 - bits)) - 1, 8 - bits);
  }
  b.append("\xFF\xD9", 2);
  return b;
}

// A grey deflate TIFF in strips of 16384 rows, every row written white: a few KB for any
// size. Gives the path.
QString DeflateTiff(const QString& path, uint32_t width, uint32_t height, uint32_t rowsWritten) {
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::min<uint32_t>(height, 16384));
  std::vector<uchar> row(width, 255);
  for (uint32_t y = 0; y < rowsWritten; ++y) TIFFWriteScanline(tif, row.data(), y, 0);
  TIFFClose(tif);
  return path;
}

void WritePngBytes(png_structp png, png_bytep data, size_t length) {
  static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
void FlushNothing(png_structp) {}

// A white RGBA PNG; interlaced with Adam7 when asked.
QByteArray RgbaPng(int width, int height, bool interlaced) {
  QByteArray out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, WritePngBytes, FlushNothing);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uchar> row(size_t(width) * 4, 255);
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A PNG whose header claims width x height (its checksum fixed), with no pixel data.
QByteArray PngClaiming(quint32 width, quint32 height) {
  QByteArray b = RgbaPng(1, 1, false);
  for (int i = 0; i < 4; ++i) {
    b[16 + i] = char(width >> (24 - 8 * i));
    b[20 + i] = char(height >> (24 - 8 * i));
  }
  const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(b.constData() + 12), 17));
  for (int i = 0; i < 4; ++i) b[29 + i] = char(crc >> (24 - 8 * i));
  return b;
}

// A GIF with a logical screen and one frame of the sizes given; the frame's data is one
// pixel, which is whole only for a 1 x 1 frame.
QByteArray Gif(int screen, int frame) {
  QByteArray b("GIF89a");
  const auto u16 = [&](int v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
  u16(screen);
  u16(screen);
  b.append(char(0x80)).append(char(0)).append(char(0));
  b.append("\x00\x00\x00\xFF\xFF\xFF", 6);
  b.append(char(0x2C));
  u16(0);
  u16(0);
  u16(frame);
  u16(frame);
  b.append(char(0)).append("\x02\x02\x44\x01\x00", 5).append(char(0x3B));
  return b;
}

struct Outcome {
  int thumbnailBytes = -1;
  QSize size;
  qint64 peakKb = -1;
};

Outcome Prepare(const QString& path) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("KELPO_PAGE_PATH"), path);
  QProcess child;
  StartChildRole(child, "prepare-page", env);
  EXPECT_TRUE(child.waitForFinished(300000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
  const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
  Outcome o;
  if (parts.size() == 4) {
    o.thumbnailBytes = parts[0].toInt();
    o.size = QSize(parts[1].toInt(), parts[2].toInt());
    o.peakKb = parts[3].toLongLong();
  }
  return o;
}

TEST(PageMemory, PicturesClaimingHugeSizesStayWithinTheirBound) {
  QTemporaryDir dir;
  const auto file = [&](const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  };
  constexpr qint64 kSmallFileKb = 50 * 1024;  // what a file of about 1 MB may take
  const struct {
    const char* name;
    QString path;
    QSize thumbnailOf;  // the picture's size when a thumbnail comes; empty for a refusal
    qint64 boundKb;
  } cases[] = {
      {"grey.jpg", file("grey.jpg", ProgressiveJpeg(32768, 32768, false)), {}, kSmallFileKb},
      {"colour.jpg", file("colour.jpg", ProgressiveJpeg(46000, 46000, true)), {}, kSmallFileKb},
      {"deflate.tif", DeflateTiff(dir.filePath("deflate.tif"), 16384, 16384, 16384), {16384, 16384}, kSmallFileKb},
      {"claims.tif", DeflateTiff(dir.filePath("claims.tif"), 100000, 100000, 1), {}, kSmallFileKb},
      {"rgba.png", file("rgba.png", RgbaPng(16384, 16384, false)), {16384, 16384}, kSmallFileKb},
      {"adam7.png", file("adam7.png", RgbaPng(8192, 8192, true)), {8192, 8192}, kSmallFileKb},
      {"claims.png", file("claims.png", PngClaiming(1000000, 1000000)), {}, kSmallFileKb},
      {"screen.gif", file("screen.gif", Gif(65535, 1)), {65535, 65535}, kSmallFileKb},
      {"frame.gif", file("frame.gif", Gif(65535, 65535)), {}, kSmallFileKb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.path.isEmpty());
    const Outcome o = Prepare(c.path);
    ASSERT_GE(o.peakKb, 0);
    EXPECT_LT(o.peakKb, c.boundKb);
    // What the batch load budgets for the file, from its beginning alone, holds.
    QFile f(c.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_LE(o.peakKb * 1024, ThumbnailMemoryBound(f.read(64 << 10), f.size(), FileTypeByExt(QFileInfo(c.path).suffix())));
    EXPECT_LE(o.peakKb * 1024, ThumbnailMemoryBound(f, FileTypeByExt(QFileInfo(c.path).suffix())));
    std::cout << c.name << ": " << QFileInfo(c.path).size() << " bytes, peak " << o.peakKb / 1024 << " MB" << std::endl;
    if (c.thumbnailOf.isEmpty()) {
      EXPECT_EQ(o.thumbnailBytes, 0);
      EXPECT_EQ(o.size, QSize(0, 0));
    } else {
      EXPECT_GT(o.thumbnailBytes, 0);
      EXPECT_EQ(o.size, c.thumbnailOf);
    }
  }
}

// The largest progressive pictures the decoders' limit admits (about 150 megapixels grey,
// 100 at 4:2:0) still give their thumbnail, and one beyond it is refused.
TEST(PageMemory, ProgressivePicturesUpToTheLimitGiveThumbnails) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
    bool thumbnail;
  } cases[] = {
      {"grey 12288", ProgressiveJpeg(12288, 12288, false), true},
      {"colour 10000", ProgressiveJpeg(10000, 10000, true), true},
      {"colour 10752", ProgressiveJpeg(10752, 10752, true), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    f.close();
    const Outcome o = Prepare(path);
    EXPECT_LE(o.peakKb * 1024, ThumbnailMemoryBound(c.bytes.left(64 << 10), c.bytes.size(), 1));
    std::cout << c.name << ": peak " << o.peakKb / 1024 << " MB" << std::endl;
    EXPECT_EQ(o.thumbnailBytes > 0, c.thumbnail);
    EXPECT_LT(o.peakKb, (300 + 50) * 1024);
  }
}

// Most writers put a TIFF's directory after its strips: the batch costs the page by what its
// directory says, read where it lies, and the cost still holds the real peak.
TEST(PageMemory, ATiffWithItsDirectoryAtTheEndIsCostedAsWhatItIs) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("end.tif"));
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
  const uint32_t width = 3000, height = 2000;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<uchar> row(size_t(width) * 3);
  quint32 noise = 2463534242u;
  for (uint32_t y = 0; y < height; ++y) {
    for (uchar& v : row) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      v = uchar(noise >> 24);
    }
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray head = f.read(64 << 10);
  ASSERT_GT(qFromLittleEndian<quint32>(head.constData() + 4), quint32(64 << 10)) << "the directory at the end";
  const qint64 worst = ThumbnailMemoryBound(head, f.size(), 5);
  const qint64 cost = ThumbnailMemoryBound(f, 5);
  // The strips' buffers and the file itself, far below the worst case a header out of reach gets.
  EXPECT_LT(cost, f.size() + (8 << 20) + kThumbnailOverhead);
  EXPECT_LT(cost, worst - (200 << 20));
  const Outcome o = Prepare(path);
  EXPECT_GT(o.thumbnailBytes, 0);
  EXPECT_LE(o.peakKb * 1024, cost);
  std::cout << "directory at the end: " << f.size() / 1024 << " KB file, cost " << cost / 1024 / 1024 << " MB, peak "
            << o.peakKb / 1024 << " MB" << std::endl;
}

}  // namespace
}  // namespace kelpo::test
