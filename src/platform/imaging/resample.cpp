// Resampling: separable, two passes over a table of fixed-point kernel weights, the kernel
// widened by the scale when reducing (so every source pixel contributes), rows split over
// threads. Projection filters take the extreme of the covered pixels instead of a weighted sum.
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "platform/imaging/imageops.h"
#include "platform/imaging/imageops_internal.h"

namespace kelpo {

using namespace imageops;

namespace {

// Weights carry 14 fraction bits, so kOne (16384) is a weight of 1; 255 × 16384 still leaves an
// int plenty of room for a row of taps.
constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;

struct Kernel {
  double support;
  std::function<double(double)> f;
};

// Nonzero only for |x| < 2; at x = 0 it gives (6 - 2b) / 6, so 1 for Bicubic but 2/3 for BSpline,
// which Weigh's normalisation absorbs.
double Cubic(double x, double b, double c) {
  x = std::abs(x);
  if (x < 1) return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
  if (x < 2)
    return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
  return 0;
}

double Sinc(double x) {
  if (x == 0) return 1;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

// Filters without a case get the tent; Resample sends None, Nearest, FastLinear and the
// projections elsewhere before a kernel is asked for.
Kernel KernelOf(ResampleFilter filter) {
  switch (filter) {
    case ResampleFilter::Hermite:
      return {1, [](double x) {
                x = std::abs(x);
                return x < 1 ? (2 * x - 3) * x * x + 1 : 0.0;
              }};
    case ResampleFilter::Bell:
      return {1.5, [](double x) {
                x = std::abs(x);
                if (x < 0.5) return 0.75 - x * x;
                if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
                return 0.0;
              }};
    case ResampleFilter::BSpline: return {2, [](double x) { return Cubic(x, 1, 0); }};
    case ResampleFilter::Mitchell: return {2, [](double x) { return Cubic(x, 1.0 / 3, 1.0 / 3); }};
    case ResampleFilter::Bicubic: return {2, [](double x) { return Cubic(x, 0, 0.5); }};
    case ResampleFilter::Lanczos3:
      return {3, [](double x) { return std::abs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0.0; }};
    default:  // Triangle, Linear, Bilinear: the tent
      return {1, [](double x) {
                x = std::abs(x);
                return x < 1 ? 1 - x : 0.0;
              }};
  }
}

// For each target index: the first source index and its fixed-point weights (summing to kOne).
struct Contributions {
  std::vector<int> start, count;
  std::vector<int> weights;  // stride
  int stride = 0;
};

// Reducing 1000 to 250 with the tent: scale = widen = 4, support 4, stride 9; target 0 is centred
// on 2, sources 0..6 get f((s + 0.5 - 2) / 4) = 0.625, 0.875, 0.875, 0.625, 0.375, 0.125, 0, and
// the trailing 0 is trimmed to leave 6 taps. Enlarging keeps widen at 1.
Contributions Weigh(int src, int dst, const Kernel& k) {
  const double scale = double(src) / dst;
  const double widen = std::max(scale, 1.0);
  const double support = k.support * widen;
  Contributions c;
  c.stride = int(std::ceil(support)) * 2 + 1;
  c.start.resize(dst);
  c.count.resize(dst);
  c.weights.assign(size_t(dst) * c.stride, 0);
  std::vector<double> w(c.stride);
  for (int i = 0; i < dst; ++i) {
    const double centre = (i + 0.5) * scale;
    int first = std::max(0, int(std::floor(centre - support)));
    int last = std::min(src - 1, int(std::ceil(centre + support)));
    // floor and ceil around a fractional centre can span more taps than the stride; the cap drops
    // the excess from the right so each row stays inside its own slot.
    if (last - first + 1 > c.stride) last = first + c.stride - 1;
    double sum = 0;
    for (int s = first; s <= last; ++s) sum += w[s - first] = k.f((s + 0.5 - centre) / widen);
    if (sum == 0) {  // a kernel that misses every sample: take the nearest one
      first = last = std::clamp(int(centre), 0, src - 1);
      w[0] = sum = 1;
    }
    int* out = &c.weights[size_t(i) * c.stride];
    int total = 0, biggest = 0;
    for (int s = 0; s <= last - first; ++s) {
      // Rounding can leave the total off kOne: three equal weights give 5461 each, 16383 in all,
      // and the largest tap (the first of equals, as the test is strict) takes the missing 1.
      out[s] = int(std::lround(w[s] / sum * kOne));
      total += out[s];
      if (out[s] > out[biggest]) biggest = s;
    }
    out[biggest] += kOne - total;  // exact unity: a constant picture stays constant
    // Taps that weigh nothing at either end cost as much as the others: drop them.
    int lead = 0, n = last - first + 1;
    while (n > 1 && out[lead] == 0) ++lead, --n;
    while (n > 1 && out[lead + n - 1] == 0) --n;
    // Source and destination overlap within the row's slot, hence memmove; start shifts by the
    // same lead.
    if (lead > 0) std::memmove(out, out + lead, sizeof(int) * size_t(n));
    c.start[i] = first + lead;
    c.count[i] = n;
  }
  return c;
}

// Source range [first, last) covered by target index i.
std::pair<int, int> Covered(int i, int src, int dst) {
  // Rounded outward and never empty: 10 to 3 gives [0, 4), [3, 7), [6, 10), neighbours sharing the
  // straddling pixel; 3 to 10 gives one source pixel each.
  const int first = int(qint64(i) * src / dst);
  const int last = std::max(first + 1, int((qint64(i + 1) * src + dst - 1) / dst));
  return {first, std::min(last, src)};
}

// Each target takes the source pixel under its centre, (2x + 1) × W / 2w: W = 10 to 4 picks 1, 3,
// 6, 8. Non-grey work copies are moved as whole 32-bit pixels.
QImage Nearest(const QImage& work, int width, int height) {
  QImage out(width, height, work.format());
  if (out.isNull()) return {};
  const WritableRows outRows(out);
  const int step = work.format() == QImage::Format_Grayscale8 ? 1 : 4;
  std::vector<int> xs(width);
  for (int x = 0; x < width; ++x)
    xs[x] = std::min(work.width() - 1, int((qint64(2 * x + 1) * work.width()) / (2 * qint64(width))));
  ParallelRows(height, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const int sy = std::min(work.height() - 1, int((qint64(2 * y + 1) * work.height()) / (2 * qint64(height))));
      const uchar* s = work.constScanLine(sy);
      uchar* o = outRows[y];
      if (step == 1) {
        for (int x = 0; x < width; ++x) o[x] = s[xs[x]];
      } else {
        const quint32* s32 = reinterpret_cast<const quint32*>(s);
        quint32* o32 = reinterpret_cast<quint32*>(o);
        for (int x = 0; x < width; ++x) o32[x] = s32[xs[x]];
      }
    }
  });
  return out;
}

// Each pass leaves one direction alone. The across pass is the scalar one, so the two run in
// the order that gives it the fewer rows: down first when the height shrinks.
QImage ProjectAcross(const QImage& src, int width, bool darkest) {
  // Each byte, alpha included, takes its own extreme, so a result pixel may combine channels from
  // different source pixels.
  const int step = src.format() == QImage::Format_Grayscale8 ? 1 : 4;
  QImage out(width, src.height(), src.format());
  if (out.isNull()) return {};
  const WritableRows outRows(out);
  std::vector<std::pair<int, int>> covered(width);
  for (int x = 0; x < width; ++x) covered[x] = Covered(x, src.width(), width);
  ParallelRows(src.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uchar* s = src.constScanLine(y);
      uchar* o = outRows[y];
      for (int x = 0; x < width; ++x) {
        const auto [a, b] = covered[x];
        for (int c = 0; c < step; ++c) {
          uchar v = s[a * step + c];
          for (int sx = a + 1; sx < b; ++sx) {
            const uchar n = s[sx * step + c];
            v = darkest ? std::min(v, n) : std::max(v, n);
          }
          o[x * step + c] = v;
        }
      }
    }
  });
  return out;
}

// Seeded with the first covered row and the others folded in byte by byte, so the loops run over
// whole rows whatever the channel count.
QImage ProjectDown(const QImage& src, int height, bool darkest) {
  QImage out(src.width(), height, src.format());
  if (out.isNull()) return {};
  const WritableRows outRows(out);
  const int bytes = src.width() * (src.format() == QImage::Format_Grayscale8 ? 1 : 4);
  ParallelRows(height, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const auto [a, b] = Covered(y, src.height(), height);
      uchar* o = outRows[y];
      std::memcpy(o, src.constScanLine(a), size_t(bytes));
      for (int sy = a + 1; sy < b; ++sy) {
        const uchar* s = src.constScanLine(sy);
        if (darkest)
          for (int i = 0; i < bytes; ++i) o[i] = std::min(o[i], s[i]);
        else
          for (int i = 0; i < bytes; ++i) o[i] = std::max(o[i], s[i]);
      }
    }
  });
  return out;
}

// 4000 × 3000 to 400 × 300 shrinks the height, so ProjectDown runs first and ProjectAcross walks
// 300 rows rather than 3000; a null intermediate makes the result null.
QImage Project(const QImage& work, int width, int height, bool darkest) {
  if (height < work.height()) {
    const QImage down = ProjectDown(work, height, darkest);
    return down.isNull() ? QImage() : ProjectAcross(down, width, darkest);
  }
  const QImage across = ProjectAcross(work, width, darkest);
  return across.isNull() ? QImage() : ProjectDown(across, height, darkest);
}

// Adding half of kOne before the shift rounds to nearest: 100 under total weight kOne sums to 100
// × 16384 + 8192, which shifts back to 100.
constexpr int kHalf = 1 << (kWeightBits - 1);
using Lanes = int __attribute__((vector_size(16)));  // one pixel's four channels

// Negative lobes (Bicubic, Lanczos3) can push a sum below 0 or past 255 << 14, hence Clamp8i after
// the shift; four-channel pixels are weighed in one vector of lanes.
QImage ConvolveAcross(const QImage& src, int width, const Contributions& cx) {
  const bool grey = src.format() == QImage::Format_Grayscale8;
  QImage out(width, src.height(), src.format());
  if (out.isNull()) return {};
  const WritableRows outRows(out);
  ParallelRows(src.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uchar* s = src.constScanLine(y);
      uchar* o = outRows[y];
      for (int x = 0; x < width; ++x) {
        const int* w = &cx.weights[size_t(x) * cx.stride];
        const int n = cx.count[x];
        if (grey) {
          const uchar* p = s + cx.start[x];
          int acc = kHalf;
          for (int k = 0; k < n; ++k) acc += w[k] * p[k];
          o[x] = Clamp8i(acc >> kWeightBits);
        } else {
          const uchar* p = s + cx.start[x] * 4;
          Lanes acc = {kHalf, kHalf, kHalf, kHalf};
          for (int k = 0; k < n; ++k, p += 4) acc += w[k] * Lanes{p[0], p[1], p[2], p[3]};
          acc >>= kWeightBits;
          uchar* q = o + x * 4;
          for (int c = 0; c < 4; ++c) q[c] = Clamp8i(acc[c]);
        }
      }
    }
  });
  return out;
}

// For each target row the n source rows are added across the whole byte width, in 2048-int chunks
// so the running sums stay cached while every source row passes over them.
QImage ConvolveDown(const QImage& src, int height, const Contributions& cy) {
  QImage out(src.width(), height, src.format());
  if (out.isNull()) return {};
  const WritableRows outRows(out);
  const int bytes = src.width() * (src.format() == QImage::Format_Grayscale8 ? 1 : 4);
  // Sums in chunks small enough to stay in the first-level cache.
  constexpr int kChunk = 2048;
  ParallelRows(height, [&](int y0, int y1) {
    // One accumulator per ParallelRows call, on that call's own stack.
    alignas(64) int acc[kChunk];
    for (int y = y0; y < y1; ++y) {
      const int* w = &cy.weights[size_t(y) * cy.stride];
      const int n = cy.count[y];
      uchar* o = outRows[y];
      for (int from = 0; from < bytes; from += kChunk) {
        const int len = std::min(kChunk, bytes - from);
        for (int i = 0; i < len; ++i) acc[i] = kHalf;
        for (int k = 0; k < n; ++k) {
          const uchar* __restrict s = src.constScanLine(cy.start[y] + k) + from;
          const int wk = w[k];
          for (int i = 0; i < len; ++i) acc[i] += wk * s[i];
        }
        for (int i = 0; i < len; ++i) o[from + i] = Clamp8i(acc[i] >> kWeightBits);
      }
    }
  });
  return out;
}

// The same order rule as Project: when the height shrinks the vertical pass runs first, so the
// horizontal one has fewer rows.
QImage Convolve(const QImage& work, int width, int height, const Kernel& kernel) {
  const Contributions cx = Weigh(work.width(), width, kernel);
  const Contributions cy = Weigh(work.height(), height, kernel);
  if (height < work.height()) {
    const QImage down = ConvolveDown(work, height, cy);
    return down.isNull() ? QImage() : ConvolveAcross(down, width, cx);
  }
  const QImage across = ConvolveAcross(work, width, cx);
  return across.isNull() ? QImage() : ConvolveDown(across, height, cy);
}

}  // namespace

// Indices 0 through ProjectWB's value are cast straight to the enum; anything else gives None,
// which Resample treats as Nearest.
ResampleFilter ResampleFilterOf(int index) {
  if (index < 0 || index > int(ResampleFilter::ProjectWB)) return ResampleFilter::None;
  return ResampleFilter(index);
}

// 3 at 50% gives 2, 7 at 50% gives 4.
int PercentOfSide(int side, double percent) {
  // nearbyint rounds halves to even in the default rounding mode.
  return int(std::nearbyint(double(side) * percent / 100.0));
}

// FastLinear leaves the scaling to Qt and returns to Grayscale8 when IsGrey holds for the source;
// every other filter reads WorkCopy's copy, so its result has that copy's format.
QImage Resample(const QImage& image, int width, int height, ResampleFilter filter) {
  if (image.isNull() || !Allowed(width, height)) return {};
  if (filter == ResampleFilter::FastLinear) {
    QImage out = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return IsGrey(image) ? out.convertToFormat(QImage::Format_Grayscale8) : out;
  }
  QImage work = WorkCopy(image);
  // Premultiplied-free ARGB keeps colour under transparent pixels; filters then treat alpha
  // as one more channel.
  switch (filter) {
    case ResampleFilter::None:
    case ResampleFilter::Nearest: return Nearest(work, width, height);
    case ResampleFilter::ProjectBW: return Project(work, width, height, true);
    case ResampleFilter::ProjectWB: return Project(work, width, height, false);
    default: return Convolve(work, width, height, KernelOf(filter));
  }
}

}  // namespace kelpo
