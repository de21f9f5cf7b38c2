// Colour levels, white balance, gain and offset, sharpening: tables over the channel bytes.
#include <array>
#include <cmath>
#include <mutex>

#include "platform/imaging/imageops.h"
#include "platform/imaging/imageops_internal.h"

namespace kelpo {

using namespace imageops;

namespace {

using Table = std::array<uchar, 256>;

// The fallback table whenever a scale factor cannot be computed.
Table Identity() {
  Table t;
  for (int i = 0; i < 256; ++i) t[i] = uchar(i);
  return t;
}

// Applies one table per colour channel (blue, green, red as stored); alpha stays.
QImage ApplyTables(const QImage& image, const Table& red, const Table& green, const Table& blue) {
  QImage out = WorkCopy(image);
  if (out.isNull()) return {};
  // The copy may still share the caller's pixels: detach here, once, before the threads
  // write (a detach inside scanLine on several threads at once would corrupt the heap).
  const WritableRows outRows(out);
  if (outRows.IsNull()) return {};
  // A grey picture has one byte per pixel and uses only the green table. Otherwise pixels are four
  // bytes and the fourth byte (alpha) is never written.
  const bool grey = out.format() == QImage::Format_Grayscale8;
  const int w = out.width();
  // ParallelRows hands each call a range [y0, y1), and the rows are written only through the
  // already-detached outRows.
  ParallelRows(out.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uchar* p = outRows[y];
      if (grey) {
        for (int x = 0; x < w; ++x) p[x] = green[p[x]];
        continue;
      }
      for (int x = 0; x < w; ++x, p += 4) {
        p[0] = blue[p[0]];
        p[1] = green[p[1]];
        p[2] = red[p[2]];
      }
    }
  });
  return out;
}

// Histograms of the three colour channels (a grey picture counts into all three).
struct Histograms {
  // Index 0 counts red from byte 2 of each pixel, and index 2 counts blue from byte 0.
  std::array<qint64, 256> c[3]{};  // red, green, blue
  qint64 pixels = 0;
};

Histograms Histogram(const QImage& work) {
  Histograms h;
  const bool grey = work.format() == QImage::Format_Grayscale8;
  std::mutex merge;
  ParallelRows(work.height(), [&](int y0, int y1) {
    // Each band counts privately, so the mutex is taken once per band rather than once per pixel.
    Histograms band;
    for (int y = y0; y < y1; ++y) {
      const uchar* p = work.constScanLine(y);
      if (grey) {
        for (int x = 0; x < work.width(); ++x) ++band.c[0][p[x]];
      } else {
        for (int x = 0; x < work.width(); ++x, p += 4) {
          ++band.c[0][p[2]];
          ++band.c[1][p[1]];
          ++band.c[2][p[0]];
        }
      }
    }
    const std::lock_guard lock(merge);
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 256; ++v) h.c[c][v] += band.c[c][v];
  });
  // Grey pixels were counted only into red, so the other two get copies.
  if (grey) h.c[1] = h.c[2] = h.c[0];
  h.pixels = qint64(work.width()) * work.height();
  return h;
}

// The smallest value with at least fraction of the count at or below it.
int Percentile(const std::array<qint64, 256>& hist, qint64 count, double fraction) {
  // With count 1000 and fraction 0.995, wanted is 995, and the first value whose running sum
  // reaches 995 is returned.
  const double wanted = fraction * double(count);
  qint64 sum = 0;
  for (int v = 0; v < 256; ++v) {
    sum += hist[v];
    if (double(sum) >= wanted) return v;
  }
  return 255;
}

Table Scaling(double factor) {
  Table t;
  for (int i = 0; i < 256; ++i) t[i] = Clamp8(i * factor);
  return t;
}

}  // namespace

QImage AdjustBCS(const QImage& image, int brightness, int contrast, int saturation) {
  if (image.isNull()) return {};
  Table level;
  for (int i = 0; i < 256; ++i) {
    // Brightness scales the level rather than adding to it. The clamp keeps contrast working on 0
    // to 255. With brightness 20 and contrast 50, level 100 becomes 120, then (120-128)*1.5+128 =
    // 116.
    double v = std::clamp(i * (1 + brightness / 100.0), 0.0, 255.0);
    v = (v - 128) * (100 + contrast) / 100.0 + 128;
    level[i] = Clamp8(v);
  }
  QImage out = ApplyTables(image, level, level, level);
  // Saturation is skipped when it is zero or the picture is grey.
  if (saturation == 0 || out.format() == QImage::Format_Grayscale8) return out;
  const double k = 1 + saturation / 100.0;
  const int w = out.width();
  const WritableRows outRows(out);
  if (outRows.IsNull()) return {};
  ParallelRows(out.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uchar* p = outRows[y];
      for (int x = 0; x < w; ++x, p += 4) {
        const double luma = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
        // Each channel moves away from the pixel's luma by factor k. Saturation -100 gives k = 0,
        // a grey pixel.
        for (int c = 0; c < 3; ++c) p[c] = Clamp8(luma + (p[c] - luma) * k);
      }
    }
  });
  return out;
}

QImage AdjustRGB(const QImage& image, int red, int green, int blue) {
  if (image.isNull()) return {};
  auto shift = [](int amount) {
    Table t;
    for (int i = 0; i < 256; ++i) t[i] = Clamp8i(i + amount);
    return t;
  };
  // A picture IsGrey accepts stays grey when all shifts are equal. Otherwise it is converted to
  // 32-bit colour so the channels can differ, keeping alpha when present.
  if (IsGrey(image) && red == green && green == blue) {
    const Table t = shift(red);
    return ApplyTables(image, t, t, t);
  }
  const QImage colour = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  return ApplyTables(colour, shift(red), shift(green), shift(blue));
}

QImage GrayWorld(const QImage& image) {
  if (image.isNull()) return {};
  const QImage work = WorkCopy(image);
  const Histograms h = Histogram(work);
  double mean[3];
  for (int c = 0; c < 3; ++c) {
    double sum = 0;
    for (int v = 0; v < 256; ++v) sum += double(v) * double(h.c[c][v]);
    mean[c] = sum / double(h.pixels);
  }
  const double common = (mean[0] + mean[1] + mean[2]) / 3;
  // Scales each channel so its mean reaches the common mean. Means 100, 120 and 140 give common
  // 120, red times 1.2 and blue times 120/140.
  auto table = [&](int c) { return mean[c] > 0 ? Scaling(common / mean[c]) : Identity(); };
  return ApplyTables(work, table(0), table(1), table(2));
}

QImage AutoWhite(const QImage& image) {
  if (image.isNull()) return {};
  const QImage work = WorkCopy(image);
  const Histograms h = Histogram(work);
  auto table = [&](int c) {
    // The 99.5 percentile is stretched to 255, so the brightest half percent saturates. A top of
    // 200 gives factor 1.275.
    const int top = Percentile(h.c[c], h.pixels, 0.995);
    return top > 0 ? Scaling(255.0 / top) : Identity();
  };
  return ApplyTables(work, table(0), table(1), table(2));
}

QImage AutoGainOffset(const QImage& image) {
  if (image.isNull()) return {};
  const QImage work = WorkCopy(image);
  const Histograms h = Histogram(work);
  std::array<qint64, 256> all{};
  // Pooling the channels gives one table for all three, so every channel is stretched alike.
  for (int v = 0; v < 256; ++v) all[v] = h.c[0][v] + h.c[1][v] + h.c[2][v];
  const int low = Percentile(all, 3 * h.pixels, 0.005);
  const int high = Percentile(all, 3 * h.pixels, 0.995);
  if (high <= low) return work;  // one level only: nothing to stretch
  Table t;
  // With low 10 and high 210, level 110 maps to 127.5 before Clamp8.
  for (int i = 0; i < 256; ++i) t[i] = Clamp8((i - low) * 255.0 / (high - low));
  return ApplyTables(work, t, t, t);
}

QImage Sharpen(const QImage& image, int intensity, double rate) {
  if (image.isNull()) return {};
  const QImage src = WorkCopy(image);
  if (intensity == 0) return src;
  const bool grey = src.format() == QImage::Format_Grayscale8;
  const int step = grey ? 1 : 4;
  const int channels = grey ? 1 : 3;
  const int w = src.width(), h = src.height();
  // Amount in 1/256 steps: intensity 50 gives 128. A rate of 0.1 gives threshold lround(25.5) =
  // 26.
  const int amount256 = int(std::lround(intensity * 256 / 100.0));
  const int threshold = int(std::lround(rate * 255));
  // Reads come from src and writes go to out, so sharpened pixels never feed their neighbours'
  // blur.
  QImage out = src.copy();
  if (out.isNull()) return {};
  const WritableRows outRows(out);
  ParallelRows(h, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      // Clamped indices repeat the edge row and column at the borders.
      const uchar* rows[3] = {src.constScanLine(std::max(y - 1, 0)), src.constScanLine(y),
                              src.constScanLine(std::min(y + 1, h - 1))};
      uchar* o = outRows[y];
      for (int x = 0; x < w; ++x) {
        const int xs[3] = {std::max(x - 1, 0) * step, x * step, std::min(x + 1, w - 1) * step};
        for (int c = 0; c < channels; ++c) {
          // 3 x 3 binomial blur (1 2 1) x (1 2 1) / 16.
          int blur = 0;
          for (int r = 0; r < 3; ++r) {
            const int rw = r == 1 ? 2 : 1;
            blur += rw * (rows[r][xs[0] + c] + 2 * rows[r][xs[1] + c] + rows[r][xs[2] + c]);
          }
          const int v = rows[1][xs[1] + c];
          // Adding 8 rounds the sum divided by 16 to the nearest integer.
          const int diff = v - (blur + 8) / 16;
          // Differences below the threshold leave the pixel unchanged, which keeps flat areas
          // untouched.
          if (std::abs(diff) < threshold) continue;
          // Adding plus or minus 128 before dividing rounds half away from zero. For v = 100, blur
          // 90 and amount 128: (1280+128)/256 = 5, giving 105.
          o[xs[1] + c] = Clamp8i(v + (diff * amount256 + (diff >= 0 ? 128 : -128)) / 256);
        }
      }
    }
  });
  return out;
}

}  // namespace kelpo
