/*
 * Reduces a picture to at most 256 colours and one index per pixel. A picture with 256 colours or
 * fewer keeps them exactly. Otherwise its pixels are binned at 6 bits a channel, median cut splits
 * the bins into up to 256 boxes whose rounded means form the table, and Floyd-Steinberg dithering
 * maps each pixel to its nearest entry through a per-cell cache.
 */
#include "platform/imaging/palettequantizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace kelpo {
namespace {

// Colours are gathered at 6 bits a channel for choosing the table; the table's entries are
// the exact means of the pixels gathered.
constexpr int kBits = 6;
constexpr int kLevels = 1 << kBits;

// Keeps the top 6 bits of each channel: r=255, g=0, b=128 gives 63<<12 | 0<<6 | 32 = 258080.
inline int binOf(int r, int g, int b) { return ((r >> (8 - kBits)) << (2 * kBits)) | ((g >> (8 - kBits)) << kBits) | (b >> (8 - kBits)); }

struct Bin {
  uint32_t count = 0;
  uint64_t sum[3] = {0, 0, 0};
};

struct Box {
  size_t begin, end;  // into the list of non-empty bins
  double error;       // the squared distance of its pixels from their mean
  int axis;           // the channel of the widest spread
};

int channelOf(int bin, int axis) { return (bin >> ((2 - axis) * kBits)) & (kLevels - 1); }

// Sums over a run of bins: pixels, their channel sums, and the sums of squares (each bin
// taken at its own mean).
struct Totals {
  double count = 0, sum[3] = {0, 0, 0}, squares = 0;
  // Each bin counts as count pixels all at its mean, so its square term per channel is sum²/count;
  // only non-empty bins are ever added.
  void add(const Bin& b) {
    count += b.count;
    for (int c = 0; c < 3; ++c) {
      sum[c] += double(b.sum[c]);
      squares += double(b.sum[c]) * double(b.sum[c]) / b.count;
    }
  }
  // The squared distance from the mean is the sum of squares minus sum²/count per channel; the
  // clamp absorbs rounding below zero.
  double error() const {
    if (count == 0) return 0;
    double e = squares;
    for (double v : sum) e -= v * v / count;
    return std::max(0.0, e);
  }
};

void measure(Box& box, const std::vector<int>& bins, const std::vector<Bin>& hist) {
  Totals t;
  double squares[3] = {0, 0, 0};
  for (size_t i = box.begin; i < box.end; ++i) {
    const Bin& b = hist[size_t(bins[i])];
    t.add(b);
    for (int c = 0; c < 3; ++c) squares[c] += double(b.sum[c]) * double(b.sum[c]) / b.count;
  }
  // A box of one bin cannot be split, so its error of 0 keeps it from being chosen.
  box.error = box.end - box.begin > 1 ? t.error() : 0;
  box.axis = 0;
  double widest = -1;
  for (int c = 0; c < 3; ++c) {
    // The count-weighted variance of this channel over the box.
    const double spread = squares[c] - t.sum[c] * t.sum[c] / std::max(1.0, t.count);
    if (spread > widest) {
      widest = spread;
      box.axis = c;
    }
  }
}

std::vector<QRgb> medianCut(const std::vector<Bin>& hist) {
  std::vector<int> bins;
  for (int i = 0; i < int(hist.size()); ++i)
    if (hist[size_t(i)].count) bins.push_back(i);
  std::vector<Box> boxes{{0, bins.size(), 0, 0}};
  measure(boxes[0], bins, hist);
  std::vector<Totals> prefix;
  while (boxes.size() < 256) {
    // The box whose pixels lie farthest from its mean is split next.
    Box* worst = nullptr;
    for (Box& b : boxes)
      if (b.error > 0 && (!worst || b.error > worst->error)) worst = &b;
    // Every box is down to one bin or has no spread, so the table ends with fewer than 256
    // entries.
    if (!worst) break;
    // A copy, because *worst is overwritten with the left half.
    Box box = *worst;
    std::sort(bins.begin() + qsizetype(box.begin), bins.begin() + qsizetype(box.end),
              [&](int a, int b) { return channelOf(a, box.axis) < channelOf(b, box.axis); });
    // Split along that channel where the two halves together lie closest to their means.
    prefix.assign(box.end - box.begin + 1, Totals());
    for (size_t i = box.begin; i < box.end; ++i) {
      prefix[i - box.begin + 1] = prefix[i - box.begin];
      prefix[i - box.begin + 1].add(hist[size_t(bins[i])]);
    }
    const Totals& all = prefix.back();
    // Cuts run from begin+1 to end-1, so both halves keep at least one bin.
    size_t cut = box.begin + 1;
    double best = -1;
    for (size_t i = box.begin + 1; i < box.end; ++i) {
      const Totals& left = prefix[i - box.begin];
      Totals right;
      right.count = all.count - left.count;
      // prefix holds running totals, so the right half is the whole minus the left, with no second
      // pass.
      right.squares = all.squares - left.squares;
      for (int c = 0; c < 3; ++c) right.sum[c] = all.sum[c] - left.sum[c];
      const double e = left.error() + right.error();
      if (best < 0 || e < best) {
        best = e;
        cut = i;
      }
    }
    Box left{box.begin, cut, 0, 0}, right{cut, box.end, 0, 0};
    measure(left, bins, hist);
    measure(right, bins, hist);
    *worst = left;
    boxes.push_back(right);
  }
  std::vector<QRgb> colours;
  for (const Box& b : boxes) {
    uint64_t sum[3] = {0, 0, 0}, count = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
      const Bin& bin = hist[size_t(bins[i])];
      count += bin.count;
      for (int c = 0; c < 3; ++c) sum[c] += bin.sum[c];
    }
    if (count == 0) continue;
    // A rounded mean: sums of 5 over 2 pixels give (5+1)/2 = 3.
    colours.push_back(qRgb(int((sum[0] + count / 2) / count), int((sum[1] + count / 2) / count),
                           int((sum[2] + count / 2) / count)));
  }
  return colours;
}

// Nearest table entries, found once for each 6-bit cell of colour space as they are asked for.
class NearestColour {
 public:
  // A cache entry of -1 means not yet looked up. colours_ is held by reference, so the table must
  // outlive this object and must not change while it is used.
  explicit NearestColour(const std::vector<QRgb>& colours) : colours_(colours), cache_(size_t(1) << (3 * kBits), -1) {}
  int operator()(int r, int g, int b) {
    // Every colour in a 6-bit cell gets the entry found for the first colour looked up in that
    // cell.
    int& cached = cache_[size_t(binOf(r, g, b))];
    if (cached >= 0) return cached;
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < int(colours_.size()); ++i) {
      const int dr = qRed(colours_[size_t(i)]) - r, dg = qGreen(colours_[size_t(i)]) - g, db = qBlue(colours_[size_t(i)]) - b;
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    return cached = best;
  }

 private:
  const std::vector<QRgb>& colours_;
  std::vector<int> cache_;
};

}  // namespace

TPalettePicture ReduceToPalette(const QImage& image) {
  TPalettePicture out;
  if (image.isNull()) return out;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull()) return out;
  const int w = rgb.width(), h = rgb.height();
  out.indices.resize(size_t(w) * size_t(h));
  // At most 256 colours: each pixel keeps its own.
  std::unordered_map<uint32_t, uchar> seen;
  seen.reserve(512);
  // Breaking out leaves the row loop, and the few test stops the outer loop; the partly filled
  // indices are all rewritten by the dithering below.
  bool few = true;
  for (int y = 0; few && y < h; ++y) {
    const uchar* line = rgb.constScanLine(y);
    uchar* index = out.indices.data() + size_t(y) * w;
    for (int x = 0; x < w; ++x) {
      const uint32_t key = uint32_t(line[3 * x]) << 16 | uint32_t(line[3 * x + 1]) << 8 | line[3 * x + 2];
      auto it = seen.find(key);
      if (it == seen.end()) {
        if (seen.size() == 256) {
          few = false;
          break;
        }
        // Indices follow the order in which colours are first met, matching their place in
        // out.colours.
        it = seen.emplace(key, uchar(seen.size())).first;
        out.colours.push_back(qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]));
      }
      index[x] = it->second;
    }
  }
  if (few) return out;

  std::vector<Bin> hist(size_t(1) << (3 * kBits));
  for (int y = 0; y < h; ++y) {
    const uchar* line = rgb.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      Bin& bin = hist[size_t(binOf(line[3 * x], line[3 * x + 1], line[3 * x + 2]))];
      ++bin.count;
      for (int c = 0; c < 3; ++c) bin.sum[c] += line[3 * x + c];
    }
  }
  out.colours = medianCut(hist);
  NearestColour nearest(out.colours);
  // Floyd-Steinberg: each pixel's error goes 7/16 right, 3/16 below left, 5/16 below, 1/16
  // below right (in sixteenths, two rows of them).
  std::vector<int> here(size_t(w + 2) * 3, 0), below(size_t(w + 2) * 3, 0);
  for (int y = 0; y < h; ++y) {
    const uchar* line = rgb.constScanLine(y);
    uchar* index = out.indices.data() + size_t(y) * w;
    // Cleared before it gathers this row's errors for the next row.
    std::fill(below.begin(), below.end(), 0);
    for (int x = 0; x < w; ++x) {
      int v[3];
      for (int c = 0; c < 3; ++c)
        v[c] = std::clamp(line[3 * x + c] + (here[size_t(x + 1) * 3 + c] + 8 * (here[size_t(x + 1) * 3 + c] > 0 ? 1 : -1)) / 16, 0, 255);
      const int i = nearest(v[0], v[1], v[2]);
      index[x] = uchar(i);
      const QRgb chosen = out.colours[size_t(i)];
      // The error is taken from the clamped value, so clamping stops errors from building up
      // without bound.
      const int err[3] = {v[0] - qRed(chosen), v[1] - qGreen(chosen), v[2] - qBlue(chosen)};
      for (int c = 0; c < 3; ++c) {
        here[size_t(x + 2) * 3 + c] += err[c] * 7;
        below[size_t(x) * 3 + c] += err[c] * 3;
        below[size_t(x + 1) * 3 + c] += err[c] * 5;
        below[size_t(x + 2) * 3 + c] += err[c];
      }
    }
    // The next row's errors become the current row's, and the old buffer is cleared at the top of
    // the loop.
    std::swap(here, below);
  }
  return out;
}

}  // namespace kelpo
