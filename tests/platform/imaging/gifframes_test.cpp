// GIF files of every shape a writer may give: a large screen, frames larger than the screen,
// frames that restore what was there before them; and GIFs written here keep their colours.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <vector>

#include <gif_lib.h>

#include "platform/imaging/gifcodec.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/rowsink.h"
#include "platform/imaging/thumbnails.h"

using namespace kelpo;

namespace {

struct GifFrame {
  int left, top, width, height;
  int disposal;                   // 0 to 3
  int colour;                     // index into red, green, blue, white
  int transparent = -1;
};

int Append(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// A GIF written by giflib: a 4-colour screen table (red, green, blue, white) and frames of one
// colour each.
QByteArray GifOf(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames) {
  QByteArray bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, Append, &error);
  GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EXPECT_EQ(EGifPutScreenDesc(gif, screenWidth, screenHeight, 2, 0, map), GIF_OK);
  for (const GifFrame& f : frames) {
    const GifByteType control[4] = {GifByteType(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)), 0, 0,
                                    GifByteType(std::max(0, f.transparent))};
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr), GIF_OK);
    std::vector<GifPixelType> line(static_cast<size_t>(f.width), GifPixelType(f.colour));
    for (int y = 0; y < f.height; ++y) EXPECT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

TEST(GifFrames, AFrameFarLargerThanTheScreenIsClippedAndOnlyItsLinesOnTheScreenDecoded) {
  const QByteArray gif = GifOf(10, 8, {{0, 0, 3000, 3000, 1, 2}, {6, 4, 3000, 3000, 1, 1}});
  std::vector<QImage> frames;
  ForEachFrame(gif, ImageFormat::Gif, [&](const QImage& f) {
    frames.push_back(f);
    return true;
  });
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(frames[1].size(), QSize(10, 8));
  EXPECT_EQ(frames[1].pixelColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(frames[1].pixelColor(8, 6), QColor(Qt::green));
  // The first frame's 8 lines on the screen are all that is decoded of its 9 million pixels.
  TReducingSink sink(10);
  EXPECT_TRUE(ReadGifRows(gif, sink, {3000 * 8 + 80, kThumbnailDecodeMemory}));
  EXPECT_EQ(sink.Result().pixelColor(5, 5), QColor(Qt::blue));
  QSize full;
  EXPECT_FALSE(MakeThumbnail(gif, 3, &full).isEmpty());
  EXPECT_EQ(full, QSize(10, 8));
  // What the budget counts, known without decoding: the lines on the screen and each frame
  // handed over.
  EXPECT_EQ(GifDecodeCost(gif), 3000 * 8 + 80 + 3000 * 4 + 80);
}

// A frame whose data is cut short is handed over as a null frame, so that an export names
// it instead of dropping it unsaid.
TEST(GifFrames, AFrameCutShortIsHandedOverAsNull) {
  const QByteArray whole = GifOf(40, 40, {{0, 0, 40, 40, 1, 0}, {0, 0, 40, 40, 1, 2}, {0, 0, 40, 40, 1, 1}});
  // Each frame starts with its control block (21 F9): cut half way through the second frame.
  const qsizetype second = whole.indexOf("\x21\xF9", 30), third = whole.lastIndexOf("\x21\xF9");
  ASSERT_GT(third, second);
  const QByteArray cut = whole.left((second + third) / 2);
  std::vector<bool> frames;
  ForEachFrame(cut, ImageFormat::Gif, [&](const QImage& f) {
    frames.push_back(!f.isNull());
    return true;
  });
  EXPECT_EQ(frames, (std::vector<bool>{true, false}));
}

TEST(GifFrames, AFrameThatRestoresThePreviousLeavesTheScreenAsItWasBeforeIt) {
  // The first frame covers the screen and asks to be taken away again; the second covers a
  // corner; the third leaves the background colour behind it.
  const QByteArray gif = GifOf(4, 4, {{0, 0, 4, 4, 3, 0}, {0, 0, 2, 2, 2, 2}, {2, 2, 2, 2, 1, 1}});
  std::vector<QImage> frames;
  ForEachFrame(gif, ImageFormat::Gif, [&](const QImage& f) {
    frames.push_back(f.convertToFormat(QImage::Format_RGBA8888));
    return true;
  });
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(frames[1].pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(frames[1].pixelColor(3, 3).alpha(), 0) << "not black: the red frame is gone";
  EXPECT_EQ(frames[2].pixelColor(0, 0).alpha(), 0) << "the blue corner went to the background";
  EXPECT_EQ(frames[2].pixelColor(3, 3), QColor(Qt::green));
}

TEST(GifFrames, ALargeValidGifIsShownAndItsSizeNeverCalledDamage) {
  // 6000 x 6000: more than Qt's image reader takes by default.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.gif"));
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys\nfrom PIL import Image, ImageDraw\n"
                               "img = Image.new('P', (6000, 6000), 1)\n"
                               "img.putpalette([255, 0, 0, 250, 250, 250] + [0] * 762)\n"
                               "ImageDraw.Draw(img).rectangle([0, 0, 2999, 5999], fill=0)\n"
                               "img.save(sys.argv[1])\n"),
                path});
  ASSERT_TRUE(python.waitForFinished(120000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QImage picture = DecodeImage(bytes, ImageFormat::Gif);
  ASSERT_EQ(picture.size(), QSize(6000, 6000));
  EXPECT_EQ(picture.pixelColor(10, 5990), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(5990, 10), QColor(250, 250, 250));
  EXPECT_EQ(CountFrames(bytes, ImageFormat::Gif), 1);
  // A screen whose buffers could never be had is too large, not damaged.
  QByteArray huge = bytes;
  huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF);
  if (GifFramesMemory(QSize(65535, 65535)) > FullDecodeMemory())
    EXPECT_EQ(WhyNotDecoded(huge, ImageFormat::Gif), TPictureTrouble::TooLarge);
}

// Peak signal to noise of b against a, in dB.
double Psnr(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
  double squares = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int i = 0; i < x.width() * 3; ++i) {
      const double d = x.constScanLine(row)[i] - y.constScanLine(row)[i];
      squares += d * d;
    }
  return 10 * std::log10(255.0 * 255.0 / (squares / (x.width() * x.height() * 3.0)));
}

TEST(GifFrames, AGifKeepsEveryColourOfAPictureOfAtMost256AndQuantizesMoreWell) {
  QImage few(64, 16, QImage::Format_RGB888);  // 256 colours: a grey ramp and its colour twin
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) {
      const int v = (y % 4) * 64 + x;  // 128 greys and 128 colours
      few.setPixelColor(x, y, y < 8 ? QColor(v & ~1, v & ~1, v & ~1) : QColor(v | 1, 255 - (v | 1), 0));
    }
  const QImage back = DecodeImage(EncodeGif(few), ImageFormat::Gif).convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(back.size(), few.size());
  EXPECT_EQ(back, few);
  QImage bilevel(9, 9, QImage::Format_Grayscale8);
  bilevel.fill(255);
  bilevel.setPixel(4, 4, qRgb(0, 0, 0));
  EXPECT_EQ(DecodeImage(EncodeGif(bilevel), ImageFormat::Gif).pixelColor(0, 0), QColor(255, 255, 255));

  // A colour page of thousands of colours: smooth shading, coloured patches, text-like
  // strokes and a scanner's noise.
  QImage photo(192, 128, QImage::Format_RGB888);
  quint32 noise = 2463534242u;
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      const int n = int(noise % 7) - 3;
      int r = 230 - y / 2, g = 200 + x / 8 - y / 4, b = 150 + y / 2;
      if ((x - 60) * (x - 60) + (y - 50) * (y - 50) < 900) r = 200 - x / 3, g = 60 + y / 2, b = 40;
      if (x > 110 && x < 180 && y > 70 && y < 120) r = 40 + x / 6, g = 90, b = 160 + y / 3;
      if (y % 12 < 2 && x % 30 < 22) r = g = b = 30;
      photo.setPixelColor(x, y, QColor(std::clamp(r + n, 0, 255), std::clamp(g + n, 0, 255), std::clamp(b + n, 0, 255)));
    }
  const double quality = Psnr(photo, DecodeImage(EncodeGif(photo), ImageFormat::Gif));
  // giflib's own quantizer (colours cut to 5 bits, no error diffusion) for comparison.
  const size_t n = size_t(photo.width()) * photo.height();
  std::vector<GifByteType> r(n), g(n), b(n), index(n);
  for (size_t i = 0; i < n; ++i) {
    const QColor c = photo.pixelColor(int(i % photo.width()), int(i / photo.width()));
    r[i] = GifByteType(c.red()), g[i] = GifByteType(c.green()), b[i] = GifByteType(c.blue());
  }
  GifColorType table[256];
  int count = 256;
  ASSERT_EQ(GifQuantizeBuffer(unsigned(photo.width()), unsigned(photo.height()), &count, r.data(), g.data(), b.data(),
                              index.data(), table),
            GIF_OK);
  QImage plain(photo.size(), QImage::Format_RGB888);
  for (size_t i = 0; i < n; ++i) {
    const GifColorType c = table[index[i]];
    plain.setPixelColor(int(i % photo.width()), int(i / photo.width()), QColor(c.Red, c.Green, c.Blue));
  }
  const double plainQuality = Psnr(photo, plain);
  EXPECT_GE(quality, plainQuality + 3) << plainQuality;
}

}  // namespace
