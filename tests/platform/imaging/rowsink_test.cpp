// The reducing sink against a plain area average worked out here pixel by pixel: the rows may
// come in any order the decoders deliver them, and its sums stay within rows of the result.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/rowsink.h"
#include "support/picturefixtures.h"

using namespace kelpo;

namespace {

// Grey line art: thin lines and a ramp, the kind a bilinear shrink gets wrong.
uchar Sample(int x, int y) { return (x % 5 == 0 || y % 7 == 0) ? 0 : uchar((x * 3 + y) % 256); }

// The exact area average of the w x h picture over the cells of an outW x outH grid.
double AreaAverage(int w, int h, int outW, int outH, int cx, int cy) {
  const double sx = double(w) / outW, sy = double(h) / outH;
  const double x0 = cx * sx, x1 = (cx + 1) * sx, y0 = cy * sy, y1 = (cy + 1) * sy;
  double sum = 0, area = 0;
  for (int y = int(y0); y < std::min(h, int(std::ceil(y1))); ++y)
    for (int x = int(x0); x < std::min(w, int(std::ceil(x1))); ++x) {
      const double a = (std::min(x1, x + 1.0) - std::max(x0, double(x))) * (std::min(y1, y + 1.0) - std::max(y0, double(y)));
      if (a <= 0) continue;
      sum += a * Sample(x, y);
      area += a;
    }
  return sum / area;
}

enum class Order { InOrder, BottomUpMirrored, Tiles, Interlaced };

void Feed(TReducingSink& sink, int w, int h, Order order, qint64* mostOpen) {
  std::vector<uchar> row(static_cast<size_t>(w));
  const auto put = [&](int y, int x0, int count, int dx) {
    for (int i = 0; i < count; ++i) row[size_t(i)] = Sample(x0 + i * dx, y);
    sink.Put(y, row.data(), count, x0, dx);
    *mostOpen = std::max(*mostOpen, sink.OpenBytes());
  };
  switch (order) {
    case Order::InOrder:
      for (int y = 0; y < h; ++y) put(y, 0, w, 1);
      break;
    case Order::BottomUpMirrored:
      for (int y = h - 1; y >= 0; --y) put(y, w - 1, w, -1);
      break;
    case Order::Tiles:  // bands of 16 rows, 16 columns at a time
      for (int ty = 0; ty < h; ty += 16)
        for (int tx = 0; tx < w; tx += 16)
          for (int y = ty; y < std::min(h, ty + 16); ++y) put(y, tx, std::min(16, w - tx), 1);
      break;
    case Order::Interlaced:  // every other pixel of every other row, then the rest
      for (int pass = 0; pass < 2; ++pass)
        for (int y = pass; y < h; y += 2) {
          put(y, 0, (w + 1) / 2, 2);
          put(y, 1, w / 2, 2);
        }
      break;
  }
}

TEST(ReducingSink, EveryCellIsTheAreaAverageWhateverTheRowOrder) {
  const struct {
    int w, h, box;
    QSize out;
  } sizes[] = {{250, 250, 100, {100, 100}}, {7, 5, 3, {3, 2}}, {1000, 30, 100, {100, 3}}, {37, 301, 100, {12, 100}},
               {20, 10, 100, {20, 10}}};
  for (const auto& c : sizes)
    for (Order order : {Order::InOrder, Order::BottomUpMirrored, Order::Tiles, Order::Interlaced}) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " order " << int(order));
      TReducingSink sink(c.box);
      ASSERT_TRUE(sink.Begin({QSize(c.w, c.h), QSize(c.w, c.h), 1}));
      qint64 mostOpen = 0;
      Feed(sink, c.w, c.h, order, &mostOpen);
      const QImage result = sink.Result();
      ASSERT_EQ(result.size(), c.out);
      double worst = 0;
      for (int y = 0; y < c.out.height(); ++y)
        for (int x = 0; x < c.out.width(); ++x)
          worst = std::max(worst, std::abs(result.constScanLine(y)[x] - AreaAverage(c.w, c.h, c.out.width(), c.out.height(), x, y)));
      EXPECT_LE(worst, 0.51);
      EXPECT_EQ(sink.OpenBytes(), 0) << "every row complete";
      // Rows in order (either way) keep two result rows of sums, tiles a band's worth.
      const qint64 row = qint64(c.out.width()) * 2 * sizeof(float);
      if (order == Order::InOrder || order == Order::BottomUpMirrored) EXPECT_LE(mostOpen, 2 * row);
      if (order == Order::Tiles) EXPECT_LE(mostOpen, (16 * c.out.height() / c.h + 2) * row);
    }
}

TEST(ReducingSink, TurnsTransposedRowsAndLaysTransparencyOnWhite) {
  // Delivered 4 x 2 rows that are the columns of a 2 x 4 picture.
  TReducingSink turned(100);
  ASSERT_TRUE(turned.Begin({QSize(4, 2), QSize(4, 2), 1, true}));
  const uchar rows[2][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
  for (int y = 0; y < 2; ++y) turned.Put(y, rows[y], 4, 0, 1);
  const QImage shown = turned.Result();
  ASSERT_EQ(shown.size(), QSize(2, 4));
  EXPECT_EQ(shown.constScanLine(3)[0], 40);
  EXPECT_EQ(shown.constScanLine(0)[1], 50);

  TReducingSink clear(1);
  ASSERT_TRUE(clear.Begin({QSize(2, 1), QSize(2, 1), 4}));
  const uchar rgba[8] = {0, 0, 0, 255, 0, 0, 0, 0};  // black, and clear
  clear.Put(0, rgba, 2, 0, 1);
  EXPECT_EQ(clear.Result().pixelColor(0, 0), QColor(128, 128, 128));
  // Nothing delivered: white.
  TReducingSink empty(10);
  ASSERT_TRUE(empty.Begin({QSize(30, 30), QSize(30, 30), 3}));
  EXPECT_EQ(empty.Result().pixelColor(5, 5), QColor(Qt::white));
}

// The reduced decode of a 16384-pixel-wide page to a 3840-pixel screen keeps sums for
// two result rows, not the page's width.
TEST(ReducingSink, AHugePageReducedToAScreenKeepsRowsOfTheResultOnly) {
  TReducingSink sink(QSize(3840, 2160));
  ASSERT_TRUE(sink.Begin({QSize(16384, 16384), QSize(16384, 16384), 3}));
  std::vector<uchar> row(size_t(16384) * 3, 100);
  qint64 most = 0;
  for (int y = 0; y < 64; ++y) {
    sink.Put(y, row.data(), 16384, 0, 1);
    most = std::max(most, sink.OpenBytes());
  }
  EXPECT_LE(most, 2 * 2160 * 4 * qint64(sizeof(float)));
  EXPECT_EQ(sink.Result().size(), QSize(2160, 2160));
  EXPECT_EQ(sink.Result().pixelColor(100, 5), QColor(100, 100, 100));
  EXPECT_EQ(sink.Result().pixelColor(100, 1000), QColor(Qt::white)) << "no row reached it";
}

// Every format reduced to a screen's box comes as DecodeFrame shows it: turned by the JPEG's
// tag, proportions kept, each cell the average of its area.
TEST(ReducingSink, EveryFormatReducesToTheBoxAsShown) {
  QImage halves(400, 200, QImage::Format_RGB888);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) halves.setPixelColor(x, y, x < 200 ? QColor(200, 30, 30) : QColor(30, 30, 200));
  const struct {
    const char* name;
    QByteArray bytes;
    ImageFormat format;
    QSize size;
    QPoint redAt;  // a cell of the red half as shown
    int tolerance;
  } cases[] = {
      {"jpeg", EncodeJpeg(halves, 95), ImageFormat::Jpeg, {100, 50}, {10, 25}, 6},
      {"jpeg turned a quarter", test::WithOrientation(EncodeJpeg(halves, 95), 6), ImageFormat::Jpeg, {50, 100}, {25, 10}, 6},
      {"png", EncodePng(halves), ImageFormat::Png, {100, 50}, {10, 25}, 0},
      {"tiff", EncodeTiff(halves), ImageFormat::Tiff, {100, 50}, {10, 25}, 0},
      {"gif", EncodeGif(halves), ImageFormat::Gif, {100, 50}, {10, 25}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage reduced = DecodeFrameReduced(c.bytes, c.format, 0, QSize(100, 100));
    ASSERT_EQ(reduced.size(), c.size);
    const QColor red = reduced.pixelColor(c.redAt);
    EXPECT_NEAR(red.red(), 200, c.tolerance);
    EXPECT_NEAR(red.blue(), 30, c.tolerance);
    EXPECT_EQ(DecodeFrameReduced(c.bytes, c.format, 0, QSize(1000, 1000)).size(),
              c.size.width() < c.size.height() ? QSize(200, 400) : QSize(400, 200))
        << "never enlarged";
  }
  EXPECT_TRUE(DecodeFrameReduced(QByteArray("no picture"), ImageFormat::Png, 0, QSize(100, 100)).isNull());
}

}  // namespace

namespace kelpo {
namespace {

// A region decoded at its own resolution is the same pixels as the whole picture decoded and
// cut, whatever the format and however the picture is turned; a smaller box reduces it.
TEST(RegionDecode, APartIsTheWholePicturesPixelsThereInEveryFormatAndTurn) {
  QImage picture(90, 60, QImage::Format_RGB888);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) picture.setPixelColor(x, y, QColor(x * 2, y * 4, (x * y) % 256));
  struct Case {
    std::string name;
    QByteArray bytes;
    ImageFormat format;
  };
  std::vector<Case> cases = {{"png", EncodePng(picture), ImageFormat::Png},
                             {"tiff", EncodeTiff(picture), ImageFormat::Tiff},
                             {"gif", EncodeGif(picture), ImageFormat::Gif}};
  for (int o = 1; o <= 8; ++o)
    cases.push_back({"jpeg turned " + std::to_string(o), test::WithOrientation(EncodeJpeg(picture, 90), o), ImageFormat::Jpeg});
  for (int o : {1, 3, 6, 7}) {
    test::TTiffPage page;
    page.width = 90, page.height = 60, page.rowsPerStrip = 7, page.orientation = o;
    page.value = [](int x, int y) { return (x * 3 + y * 5) % 256; };
    cases.push_back({"tiff oriented " + std::to_string(o), test::TiffOf({page}), ImageFormat::Tiff});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage whole = DecodeFrame(c.bytes, c.format, 0).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(whole.isNull());
    const QRect region(13, 7, 31, 22);
    QSize shown;
    const QImage part = DecodeRegionReduced(c.bytes, c.format, 0, region, QSize(1000, 1000), &shown);
    EXPECT_EQ(shown, whole.size());
    ASSERT_EQ(part.size(), region.size());
    EXPECT_EQ(part.convertToFormat(QImage::Format_RGB888), whole.copy(region));
    // Reaching past the picture is cut at its edge; a smaller box halves it.
    const QRect edge(whole.width() - 10, whole.height() - 10, 40, 40);
    EXPECT_EQ(DecodeRegionReduced(c.bytes, c.format, 0, edge, QSize(1000, 1000)).convertToFormat(QImage::Format_RGB888),
              whole.copy(edge & whole.rect()));
    EXPECT_EQ(DecodeRegionReduced(c.bytes, c.format, 0, QRect(0, 0, 40, 20), QSize(20, 20)).size(), QSize(20, 10));
    EXPECT_TRUE(DecodeRegionReduced(c.bytes, c.format, 0, QRect(500, 500, 10, 10), QSize(20, 20)).isNull());
  }
}

}  // namespace
}  // namespace kelpo
