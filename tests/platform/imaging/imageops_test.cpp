// The editing operations of the image view on small synthetic pictures.
#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <numbers>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/imageops.h"
#include "support/picturefixtures.h"

using namespace kelpo;
using kelpo::test::TiffOf;
using kelpo::test::TTiffPage;

namespace {

// 3 x 2, every pixel its own colour, so any misplaced pixel shows.
QImage Distinct() {
  // Each pixel differs from the rest: red is 10, 50 or 90 by column, green is 20 or 110 by row,
  // and blue (7 × (x + y)) runs from 0 to 21.
  QImage image(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(10 + 40 * x, 20 + 90 * y, 7 * (x + y)));
  return image;
}

QImage Filled(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(colour);
  return image;
}

// Dark text-like bars on white, turned by degrees (counter-clockwise as seen).
QImage TextPage(double degrees) {
  // A 1400 × 1000 white page. The seeded generator draws the same bars on every run, so the skew
  // results below repeat.
  QImage page = Filled(1400, 1000, Qt::white);
  {
    QPainter p(&page);
    QRandomGenerator rng(7);
    // 18 rows of 14-pixel bars, 42 pixels apart (y from 120 to 834). Each word is 20 to 79 wide
    // with 12-pixel gaps, and std::min cuts the last word at x 1250.
    for (int line = 0; line < 18; ++line) {
      const int y = 120 + line * 42;
      for (int x = 150; x < 1250;) {
        const int word = 20 + int(rng.bounded(60));
        p.fillRect(x, y, std::min(word, 1250 - x), 14, Qt::black);
        x += word + 12;
      }
    }
  }
  // At 0 degrees the page is returned untouched, so the check that an unturned page gives exactly
  // 0 sees no resampled edges.
  return degrees == 0 ? page : RotateFree(page, degrees, Qt::white, true);
}

// Channel 0 is red, 1 is green, and any other value is blue. The result is the average over all
// pixels.
double Mean(const QImage& image, int channel) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      sum += channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
    }
  return sum / (image.width() * image.height());
}

}  // namespace

TEST(ImageOps, QuarterTurnsAndFlipsArePixelExact) {
  const QImage src = Distinct();
  struct Case {
    const char* name;
    QImage result;
    int w, h;
    // Where the source pixel (x, y) lands.
    std::function<QPoint(int, int)> to;
  };
  // Each lambda maps a source pixel to where it lands. For "90", (0, 0) lands at (0, 2), the
  // bottom left of the 2 × 3 result: a counter-clockwise quarter turn, which a free turn of 90
  // must match pixel for pixel.
  const Case cases[] = {
      {"90", RotateQuarter(src, 90), 2, 3, [](int x, int y) { return QPoint(y, 2 - x); }},
      {"180", RotateQuarter(src, 180), 3, 2, [](int x, int y) { return QPoint(2 - x, 1 - y); }},
      {"270", RotateQuarter(src, 270), 2, 3, [](int x, int y) { return QPoint(1 - y, x); }},
      {"free 90", RotateFree(src, 90, Qt::red, true), 2, 3, [](int x, int y) { return QPoint(y, 2 - x); }},
      {"vertical", FlipVertical(src), 3, 2, [](int x, int y) { return QPoint(x, 1 - y); }},
      {"horizontal", FlipHorizontal(src), 3, 2, [](int x, int y) { return QPoint(2 - x, y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.result.size(), QSize(c.w, c.h));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(c.result.pixel(c.to(x, y)), src.pixel(x, y)) << x << "," << y;
  }
  // Only quarter angles are accepted; 45 gives a null picture.
  EXPECT_TRUE(RotateQuarter(src, 45).isNull());
}

TEST(ImageOps, NullInputsAndOversizedResultsGiveNull) {
  const QImage none;
  EXPECT_TRUE(RotateQuarter(none, 90).isNull());
  EXPECT_TRUE(RotateFree(none, 3, Qt::white, true).isNull());
  EXPECT_TRUE(FlipVertical(none).isNull());
  EXPECT_TRUE(Crop(none, QRect(0, 0, 1, 1)).isNull());
  EXPECT_TRUE(Resample(none, 10, 10, ResampleFilter::Bicubic).isNull());
  EXPECT_TRUE(AdjustBCS(none, 10, 0, 0).isNull());
  EXPECT_TRUE(Sharpen(none, 50, 0.1).isNull());
  EXPECT_EQ(DetectSkew(none), 0);
  const QImage small = Filled(4, 4, Qt::gray);
  // A 20000 × 20000 result is refused as too large, even from a 4 × 4 source.
  EXPECT_TRUE(Resample(small, 20000, 20000, ResampleFilter::Nearest).isNull());
  EXPECT_TRUE(Resample(small, 0, 10, ResampleFilter::Nearest).isNull());
  // A rectangle wholly outside the picture gives null. One that overlaps is cut to the overlap: x
  // 2 to 3 and y 1 to 3, so 2 × 3.
  EXPECT_TRUE(Crop(small, QRect(10, 10, 3, 3)).isNull());
  EXPECT_EQ(Crop(small, QRect(2, 1, 10, 10)).size(), QSize(2, 3));
}

TEST(ImageOps, FreeRotationFillsTheCornersAndTurnsCounterClockwise) {
  // A black dot right of the centre moves up for a counter-clockwise turn.
  QImage src = Filled(101, 101, Qt::white);
  // The dot covers columns 85 to 95 and rows 48 to 52. Its middle is 40 pixels right of the centre
  // (50, 50).
  for (int y = 48; y <= 52; ++y)
    for (int x = 85; x <= 95; ++x) src.setPixel(x, y, qRgb(0, 0, 0));
  const QImage turned = RotateFree(src, 30, Qt::blue, false);
  ASSERT_FALSE(turned.isNull());
  EXPECT_GT(turned.width(), 101);
  EXPECT_EQ(turned.pixel(0, 0), QColor(Qt::blue).rgb());
  const QPointF centre(turned.width() / 2.0, turned.height() / 2.0);
  // Turned 30 degrees counter-clockwise with y growing downwards, the dot moves to 40·cos 30 right
  // of the centre and 40·sin 30 above it.
  const QPoint dot = (centre + QPointF(40 * std::cos(std::numbers::pi / 6), -40 * std::sin(std::numbers::pi / 6))).toPoint();
  EXPECT_EQ(qGray(turned.pixel(dot)), 0);
  // Grey stays grey.
  EXPECT_EQ(RotateFree(src.convertToFormat(QImage::Format_Grayscale8), 5, Qt::white, true).format(),
            QImage::Format_Grayscale8);
}

TEST(ImageOps, AutoCropRemovesBordersWithinTheTolerance) {
  for (int noise : {6, 7}) {
    SCOPED_TRACE(noise);
    QImage image = Filled(40, 30, QColor(200, 200, 200));
    // Border pixels alternate between the corner colour and colour + noise.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if ((x + y) % 2 && (x != 0 || y != 0)) image.setPixel(x, y, qRgb(200 + noise, 200 - noise, 200));
    for (int y = 10; y < 20; ++y)
      for (int x = 5; x < 32; ++x) image.setPixel(x, y, qRgb(20, 40, 60));
    const QImage cropped = AutoCrop(image, 6);
    EXPECT_EQ(cropped.size(), noise == 6 ? QSize(27, 10) : QSize(40, 30));
  }
  // A picture of one colour keeps all of it.
  EXPECT_EQ(AutoCrop(Filled(5, 5, Qt::white), 6).size(), QSize(5, 5));
}

TEST(ImageOps, EveryFilterKeepsAConstantPictureConstant) {
  const QColor colour(37, 141, 222);
  // Walks every filter value from 0 up to ProjectWB. Each is tried both reducing (23 × 17) and
  // enlarging (91 × 64), and a constant picture must come out exactly constant.
  for (int f = 0; f <= int(ResampleFilter::ProjectWB); ++f) {
    for (QSize size : {QSize(23, 17), QSize(91, 64)}) {
      SCOPED_TRACE(testing::Message() << "filter " << f << " to " << size.width());
      const QImage out = Resample(Filled(50, 40, colour), size.width(), size.height(), ResampleFilter(f));
      ASSERT_EQ(out.size(), size);
      bool constant = true;
      for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) constant = constant && out.pixelColor(x, y) == colour;
      EXPECT_TRUE(constant);
    }
  }
}

TEST(ImageOps, ResampleSizesFiltersAndGrey) {
  // Halves round to the even neighbour: 1001 × 50 % = 500.5 gives 500, and 1003 × 50 % = 501.5
  // gives 502.
  EXPECT_EQ(PercentOfSide(1001, 50), 500);
  EXPECT_EQ(PercentOfSide(1003, 50), 502);
  EXPECT_EQ(PercentOfSide(1000, 68), 680);
  EXPECT_EQ(ResampleFilterOf(11), ResampleFilter::Bicubic);
  // Filter codes outside the known range, below or above, map to None.
  EXPECT_EQ(ResampleFilterOf(-1), ResampleFilter::None);
  EXPECT_EQ(ResampleFilterOf(14), ResampleFilter::None);
  // A one-pixel black line survives a 25 % projection BW, and vanishes in WB.
  QImage lined = Filled(100, 100, Qt::white, QImage::Format_Grayscale8);
  // Row 37 falls in output row 9 at a quarter of the size (37 / 4 = 9.25). ProjectBW keeps the
  // black there and leaves row 8 white; ProjectWB lets white win.
  for (int x = 0; x < 100; ++x) lined.setPixel(x, 37, 0);
  const QImage bw = Resample(lined, 25, 25, ResampleFilter::ProjectBW);
  ASSERT_EQ(bw.format(), QImage::Format_Grayscale8);
  for (int x = 0; x < 25; ++x) EXPECT_EQ(qGray(bw.pixel(x, 9)), 0);
  EXPECT_EQ(qGray(bw.pixel(3, 8)), 255);
  const QImage wb = Resample(lined, 25, 25, ResampleFilter::ProjectWB);
  EXPECT_EQ(qGray(wb.pixel(3, 9)), 255);
  // A smooth reduction averages a checkerboard to its mean; nearest keeps pure values.
  QImage check(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) check.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  const QImage tent = Resample(check, 16, 16, ResampleFilter::Triangle);
  // A 4:1 tent reduction of alternating 0 and 255 lands near their mean, 128. Nearest picks one
  // source pixel, so it stays pure.
  EXPECT_NEAR(qGray(tent.pixel(8, 8)), 128, 3);
  const QImage nearest = Resample(check, 16, 16, ResampleFilter::Nearest);
  const int v = qGray(nearest.pixel(8, 8));
  EXPECT_TRUE(v == 0 || v == 255);
  // Enlarging a step with Lanczos3 rings but stays close at the far ends.
  QImage step = Filled(10, 4, Qt::black);
  for (int y = 0; y < 4; ++y)
    for (int x = 5; x < 10; ++x) step.setPixel(x, y, qRgb(255, 255, 255));
  // The step sits at x 5, which is x 20 after a fourfold enlargement. Pixels 18 and 21 may ring
  // but must stay on their own side of mid-grey. The far ends must stay exactly black and white.
  const QImage big = Resample(step, 40, 4, ResampleFilter::Lanczos3);
  EXPECT_EQ(qGray(big.pixel(0, 1)), 0);
  EXPECT_EQ(qGray(big.pixel(39, 1)), 255);
  EXPECT_GT(qGray(big.pixel(21, 1)), 100);
  EXPECT_LT(qGray(big.pixel(18, 1)), 155);
}

TEST(ImageOps, ZeroLevelsAreTheIdentityAndLevelsAct) {
  QImage image(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) % 256));
  EXPECT_EQ(AdjustBCS(image, 0, 0, 0), image);
  EXPECT_EQ(AdjustRGB(image, 0, 0, 0), image);
  EXPECT_EQ(Sharpen(image, 0, 0.035), image);
  const QColor mid(100, 120, 140);
  const QImage flat = Filled(4, 4, mid);
  // Brightness 20 scales each channel by 1.2: 100, 120, 140 become 120, 144, 168.
  EXPECT_EQ(AdjustBCS(flat, 20, 0, 0).pixelColor(1, 1), QColor(120, 144, 168));
  // Contrast 100 doubles the distance from 128: 100 gives 128 − 56 = 72, and 140 gives 152.
  EXPECT_EQ(AdjustBCS(flat, 0, 100, 0).pixelColor(1, 1), QColor(72, 112, 152));
  const QColor grey = AdjustBCS(flat, 0, 0, -100).pixelColor(1, 1);
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());
  // AdjustRGB adds its offsets and clips: 140 + 200 = 340 comes out as 255.
  EXPECT_EQ(AdjustRGB(flat, 10, -20, 200).pixelColor(1, 1), QColor(110, 100, 255));
  const QImage g = Filled(4, 4, Qt::gray, QImage::Format_Grayscale8);
  EXPECT_EQ(AdjustBCS(g, 10, 10, 50).format(), QImage::Format_Grayscale8);
  EXPECT_EQ(Negative(g).format(), QImage::Format_Grayscale8);
  // A negative is 255 minus each channel: 100, 120, 140 become 155, 135, 115.
  EXPECT_EQ(Negative(flat).pixelColor(0, 0), QColor(155, 135, 115));
  EXPECT_EQ(ToGrey(flat).format(), QImage::Format_Grayscale8);
}

TEST(ImageOps, PicturesLargeEnoughForThreadsComeOutWholeAndLeaveTheirSourceAlone) {
  // 1500 × 1200 is large enough that the test expects the work to be split across threads. The
  // copy in keep shows afterwards that no operation wrote into the source.
  const QImage source = Filled(1500, 1200, QColor(100, 120, 140));
  const QImage keep = source.copy();
  struct Case {
    const char* name;
    QImage result;
    QColor expected;
  } cases[] = {
      {"rgb", AdjustRGB(source, 10, -20, 5), QColor(110, 100, 145)},
      {"bcs", AdjustBCS(source, 20, 0, 0), QColor(120, 144, 168)},
      {"sharpen", Sharpen(source, 80, 0), QColor(100, 120, 140)},
      {"grey world", GrayWorld(source), QColor(120, 120, 120)},
      {"bicubic", Resample(source, 900, 1000, ResampleFilter::Bicubic), QColor(100, 120, 140)},
      {"projection", Resample(source, 600, 700, ResampleFilter::ProjectBW), QColor(100, 120, 140)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.result.isNull());
    bool whole = true;
    // Sampling every 7th row and 5th column catches a band left unfilled by any one part of the
    // work.
    for (int y = 0; y < c.result.height(); y += 7)
      for (int x = 0; x < c.result.width(); x += 5) whole = whole && c.result.pixelColor(x, y) == c.expected;
    EXPECT_TRUE(whole);
  }
  EXPECT_EQ(source, keep);
}

TEST(ImageOps, WhiteBalanceAndGainOffset) {
  QImage cast(20, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) cast.setPixel(x, y, qRgb(60 + 5 * x, 40 + 3 * y, 30 + 2 * x));
  const QImage balanced = GrayWorld(cast);
  EXPECT_NEAR(Mean(balanced, 0), Mean(balanced, 1), 1.0);
  EXPECT_NEAR(Mean(balanced, 1), Mean(balanced, 2), 1.0);
  const QImage white = AutoWhite(cast);
  int maxRed = 0;
  // Red in row 5 runs from 60 to 155, and white balancing must stretch its brightest value to 255.
  for (int x = 0; x < 20; ++x) maxRed = std::max(maxRed, qRed(white.pixel(x, 5)));
  EXPECT_EQ(maxRed, 255);
  // 50 to 200 stretched to 0 to 255.
  QImage ramp(151, 1, QImage::Format_Grayscale8);
  for (int x = 0; x <= 150; ++x) ramp.setPixel(x, 0, qRgb(50 + x, 50 + x, 50 + x));
  const QImage stretched = AutoGainOffset(ramp);
  EXPECT_EQ(qGray(stretched.pixel(0, 0)), 0);
  EXPECT_EQ(qGray(stretched.pixel(150, 0)), 255);
  // The ramp 50 to 200 maps linearly onto 0 to 255. Its middle, 125, becomes 75 × 255 / 150 =
  // 127.5, hence the margin of 2.
  EXPECT_NEAR(qGray(stretched.pixel(75, 0)), 128, 2);
}

TEST(ImageOps, SharpeningRaisesEdgesAndLeavesFlatNoise) {
  QImage image = Filled(20, 20, QColor(100, 100, 100), QImage::Format_Grayscale8);
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 20; ++x) image.setPixel(x, y, qRgb(160, 160, 160));
  // Noise of ±2 on the left half: below 0.035 x 255.
  for (int y = 0; y < 20; ++y) image.setPixel(3, y, qRgb(102, 102, 102));
  // The edge between columns 9 and 10 overshoots on both sides. Column 3 differs from its
  // neighbours by 2, below the threshold 0.035 × 255 ≈ 8.9, so it and column 2 stay as they were.
  const QImage sharp = Sharpen(image, 68, 0.035);
  EXPECT_LT(qGray(sharp.pixel(9, 5)), 100);
  EXPECT_GT(qGray(sharp.pixel(10, 5)), 160);
  EXPECT_EQ(qGray(sharp.pixel(3, 5)), 102);
  EXPECT_EQ(qGray(sharp.pixel(2, 5)), 100);
}

TEST(ImageOps, StraighteningAngleOfADrawnLine) {
  // rise is the angle of a 10-in-100 slope, about 5.71 degrees. The sign of the expected value
  // follows whether the line rises to the right with y growing downwards.
  const double rise = std::atan(10.0 / 100) * 180 / std::numbers::pi;
  struct Case {
    const char* name;
    double w, h, expected;
  } cases[] = {
      {"level", 100, 0, 0},
      {"level leftwards", -100, 0, 0},
      {"upright", 0, 100, 0},
      {"upright upwards", 0, -100, 0},
      {"rising to the right", 100, -10, -rise},
      {"falling to the right", 100, 10, rise},
      {"rising drawn leftwards", -100, 10, -rise},
      {"steep, bottom to the right", 10, 100, -rise},
      {"steep, bottom to the left", -10, 100, rise},
      {"flat", 1000, 1, std::atan(1.0 / 1000) * 180 / std::numbers::pi},
      {"diagonal", 50, 50, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(LineStraighteningAngle(5, 7, c.w, c.h), c.expected, 1e-9);
    // The proposal, applied, levels (or uprights) the line.
    const double a = LineStraighteningAngle(5, 7, c.w, c.h) * std::numbers::pi / 180;
    // Counter-clockwise as seen, with y growing downwards.
    const double x = c.w * std::cos(a) + c.h * std::sin(a);
    const double y = -c.w * std::sin(a) + c.h * std::cos(a);
    if (std::abs(c.expected) < 45) {
      EXPECT_NEAR(std::min(std::abs(x), std::abs(y)), 0, 1e-9);
    }
  }
}

TEST(ImageOps, SkewDetectionLevelsTextTurnedBothWays) {
  for (double turn : {3.0, -3.0}) {
    SCOPED_TRACE(turn);
    const QImage page = TextPage(turn);
    const double proposal = DetectSkew(page);
    // The proposal undoes the turn: a page turned by +3 gets about −3.
    EXPECT_NEAR(proposal, -turn, 0.2);
    const QImage levelled = RotateFree(page, proposal, Qt::white, false);
    // A page already levelled must read as level, within 0.2 degrees, under these explicit
    // detection settings.
    EXPECT_NEAR(DetectSkew(levelled, {300, 15, 0.1, false}), 0, 0.2);
  }
  // An unturned page and blank pages, in colour or grey, give exactly 0 rather than a small angle.
  EXPECT_EQ(DetectSkew(TextPage(0)), 0);
  EXPECT_EQ(DetectSkew(Filled(900, 700, Qt::white)), 0);
  EXPECT_EQ(DetectSkew(Filled(900, 700, Qt::white, QImage::Format_Grayscale8), {300, 15, 0.1, false}), 0);
}

TEST(ImageOps, MultiPageFilesCountTheirFrames) {
  EXPECT_EQ(CountFrames(TiffOf(std::vector<TTiffPage>(3)), ImageFormat::Tiff), 3);
  EXPECT_EQ(CountFrames(TiffOf({TTiffPage()}), ImageFormat::Tiff), 1);
  EXPECT_EQ(CountFrames(EncodeGif(Filled(8, 8, Qt::red)), ImageFormat::Gif), 1);
  // Bytes that are not a picture, and empty input, count as 0 frames instead of failing.
  EXPECT_EQ(CountFrames(QByteArray("not a picture"), ImageFormat::Tiff), 0);
  EXPECT_EQ(CountFrames(QByteArray("not a picture"), ImageFormat::Gif), 0);
  EXPECT_EQ(CountFrames(QByteArray(), ImageFormat::Jpeg), 0);
}
