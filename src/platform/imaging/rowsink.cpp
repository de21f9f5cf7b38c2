/*
 * Three sinks on one contract: Begin must succeed before any Put, and each Put hands over one run
 * of a row, clipped to the picture. TImageSink copies runs into a full QImage; TReducingSink folds
 * each run at once into area averages of a smaller picture and writes a result row out when every
 * delivered pixel reaching it has come; TRegionSink crops runs to one rectangle and forwards them,
 * rebased, to another sink. A transposed layout is honoured by exchanging x and y where pixels are
 * written.
 */
#include "platform/imaging/rowsink.h"

#include <algorithm>
#include <cmath>

namespace kelpo {
namespace {

// Any other channel count is invalid, which every Begin takes as refusal.
QImage::Format FormatOf(int channels) {
  switch (channels) {
    case 1: return QImage::Format_Grayscale8;
    case 3: return QImage::Format_RGB888;
    case 4: return QImage::Format_RGBA8888;
    default: return QImage::Format_Invalid;
  }
}

// A straight-alpha sample laid onto white.
inline uint32_t OnWhite(uint32_t value, uint32_t alpha) { return (value * alpha + 255 * (255 - alpha) + 127) / 255; }

}  // namespace

// The budget counts delivered pixels times channels; the zero fill leaves anything no Put reaches
// at 0.
bool TImageSink::Begin(const TRowLayout& layout) {
  layout_ = layout;
  channels_ = layout.channels;
  const QImage::Format format = FormatOf(channels_);
  if (format == QImage::Format_Invalid || layout.size.isEmpty()) return false;
  const qint64 bytes = qint64(layout.size.width()) * layout.size.height() * channels_;
  if (bytes > maxBytes_) return false;
  Image = QImage(layout.transposed ? layout.size.transposed() : layout.size, format);
  if (Image.isNull()) return false;
  Image.fill(0);
  return true;
}

void TImageSink::Put(int y, const uchar* pixels, int count, int x0, int dx) {
  if (layout_.transposed) {
    // Row y of the delivered picture is column y of the image.
    if (y < 0 || y >= Image.width()) return;
    const int height = Image.height();
    // Pixel i lands in image row x0 + i × dx, at byte offset y × channels.
    for (int i = 0; i < count; ++i) {
      const qint64 x = x0 + qint64(i) * dx;
      if (x >= 0 && x < height)
        std::copy_n(pixels + size_t(i) * channels_, channels_, Image.scanLine(int(x)) + size_t(y) * channels_);
    }
    return;
  }
  if (y < 0 || y >= Image.height()) return;
  uchar* line = Image.scanLine(y);
  const int width = Image.width();
  // One copy when the run steps by 1 and lies wholly inside; otherwise each pixel is clipped on
  // its own.
  if (dx == 1 && x0 >= 0 && x0 + qint64(count) <= width) {
    std::copy_n(pixels, size_t(count) * channels_, line + size_t(x0) * channels_);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const qint64 x = x0 + qint64(i) * dx;
    if (x >= 0 && x < width) std::copy_n(pixels + size_t(i) * channels_, channels_, line + x * channels_);
  }
}

bool TReducingSink::Begin(const TRowLayout& layout) {
  layout_ = layout;
  if (FormatOf(layout.channels) == QImage::Format_Invalid || layout.size.isEmpty() || box_.isEmpty()) return false;
  const int inW = layout.size.width(), inH = layout.size.height();
  // The box is for the picture as shown; the rows come as stored.
  const QSize box = layout.transposed ? box_.transposed() : box_;
  // 4000 × 3000 into a 400 × 400 box: min(1, 0.1, 0.133) = 0.1, a 400 × 300 result; the 1 keeps
  // small pictures from growing.
  const double scale = std::min({1.0, double(box.width()) / inW, double(box.height()) / inH});
  outW_ = std::clamp(int(std::lround(inW * scale)), 1, inW);
  outH_ = std::clamp(int(std::lround(inH * scale)), 1, inH);
  scaleX_ = double(outW_) / inW;
  scaleY_ = double(outH_) / inH;
  outChannels_ = layout.channels == 1 ? 1 : 3;
  // Delivered column x spans [x, x + 1) * scaleX_ of the result: one result column, or two.
  columnCell_.resize(size_t(inW));
  columnWeight_.resize(size_t(inW));
  // For inW = 3, outW = 2, column 1 spans [0.667, 1.333): cell 0, share (1 - 0.667) / 0.667 = 0.5,
  // the rest to cell 1. A column ending exactly on a boundary keeps share 1.
  for (int x = 0; x < inW; ++x) {
    const double from = x * scaleX_, to = (x + 1) * scaleX_;
    const int cell = std::min(int(from), outW_ - 1);
    columnCell_[size_t(x)] = cell;
    columnWeight_[size_t(x)] = cell + 1 < outW_ && to > cell + 1 ? float((cell + 1 - from) / scaleX_) : 1.0f;
  }
  rowsReaching_.assign(size_t(outH_), 0);
  // A delivered row split between two result rows counts in both, matching what Put passes to
  // addTo.
  for (int y = 0; y < inH; ++y) {
    const auto [row, share] = rowSpan(y);
    ++rowsReaching_[size_t(row)];
    if (share < 1.0f) ++rowsReaching_[size_t(row) + 1];
  }
  rowSums_.assign(size_t(outW_) * outChannels_, 0);
  rowWeights_.assign(size_t(outW_), 0);
  open_.clear();
  open_.resize(size_t(outH_));
  const QSize shown = layout.transposed ? QSize(outH_, outW_) : QSize(outW_, outH_);
  result_ = QImage(shown, outChannels_ == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  if (result_.isNull()) return false;
  result_.fill(Qt::white);
  return true;
}

std::pair<int, float> TReducingSink::rowSpan(int y) const {
  // Delivered row y spans [y, y + 1) * scaleY_ of the result: one result row, or two.
  const double top = y * scaleY_, bottom = (y + 1) * scaleY_;
  const int row = std::min(int(top), outH_ - 1);
  if (row + 1 < outH_ && bottom > row + 1) return {row, float((row + 1 - top) / scaleY_)};
  return {row, 1.0f};
}

template <int In>
void TReducingSink::accumulate(const uchar* pixels, int count, qint64 x0, int dx) {
  constexpr int Out = In == 1 ? 1 : 3;
  const qint64 width = layout_.size.width();
  float* sums = rowSums_.data();
  float* weights = rowWeights_.data();
  const int* cells = columnCell_.data();
  const float* shares = columnWeight_.data();
  for (int i = 0; i < count; ++i, pixels += In) {
    const qint64 x = x0 + qint64(i) * dx;
    if (x < 0 || x >= width) continue;
    float v[Out];
    if constexpr (In == 4) {
      // 200 at alpha 255 stays 200, any value at alpha 0 becomes 255, 0 at alpha 128 becomes 127.
      for (int c = 0; c < 3; ++c) v[c] = float(OnWhite(pixels[c], pixels[3]));
    } else {
      for (int c = 0; c < Out; ++c) v[c] = pixels[c];
    }
    const int cell = cells[x];
    const float share = shares[x];
    float* s = sums + size_t(cell) * Out;
    for (int c = 0; c < Out; ++c) s[c] += v[c] * share;
    weights[cell] += share;
    if (share < 1.0f) {
      const float rest = 1.0f - share;
      for (int c = 0; c < Out; ++c) s[Out + c] += v[c] * rest;
      weights[cell + 1] += rest;
    }
  }
}

void TReducingSink::Put(int y, const uchar* pixels, int count, int x0, int dx) {
  if (y < 0 || y >= layout_.size.height() || count <= 0 || open_.empty()) return;
  // The result columns this run of pixels touches, and how many of its pixels lie inside.
  const qint64 width = layout_.size.width();
  const qint64 first = x0, last = x0 + qint64(count - 1) * dx;
  const qint64 lo = std::max<qint64>(0, std::min(first, last)), hi = std::min<qint64>(width - 1, std::max(first, last));
  if (lo > hi) return;
  // Only pixels inside the width count toward completing a row, so the count is redone pixel by
  // pixel when the run pokes outside.
  qint64 inside = count;
  if (std::min(first, last) < 0 || std::max(first, last) >= width) {
    inside = 0;
    for (int i = 0; i < count; ++i) {
      const qint64 x = x0 + qint64(i) * dx;
      inside += x >= 0 && x < width;
    }
  }
  // One extra cell on the right since the last column's share may spill over; clearing just this
  // span keeps a short run's cost independent of the result's width.
  const int from = columnCell_[size_t(lo)], to = std::min(outW_ - 1, columnCell_[size_t(hi)] + 1);
  std::fill(rowSums_.begin() + qsizetype(from) * outChannels_, rowSums_.begin() + qsizetype(to + 1) * outChannels_, 0.0f);
  std::fill(rowWeights_.begin() + from, rowWeights_.begin() + to + 1, 0.0f);
  switch (layout_.channels) {
    case 1: accumulate<1>(pixels, count, x0, dx); break;
    case 3: accumulate<3>(pixels, count, x0, dx); break;
    default: accumulate<4>(pixels, count, x0, dx); break;
  }
  const auto [row, share] = rowSpan(y);
  addTo(row, share, from, to, inside);
  if (share < 1.0f) addTo(row + 1, 1.0f - share, from, to, inside);
}

// 4000 × 3000 reduced to 400 × 300: 10 delivered rows reach each result row, so 40000 pixels
// complete it, whether in one pass or over interlace passes.
qint64 TReducingSink::expectedPixels(int row) const {
  return qint64(rowsReaching_[size_t(row)]) * layout_.size.width();
}

void TReducingSink::addTo(int row, float weight, int from, int to, qint64 pixels) {
  OpenRow& open = open_[size_t(row)];
  // Empty weights mark a closed row; sums are allocated on its first contribution.
  if (open.weights.empty()) {
    open.sums.assign(size_t(outW_) * outChannels_, 0);
    open.weights.assign(size_t(outW_), 0);
  }
  for (int c = from * outChannels_; c < (to + 1) * outChannels_; ++c) open.sums[size_t(c)] += rowSums_[size_t(c)] * weight;
  for (int c = from; c <= to; ++c) open.weights[size_t(c)] += rowWeights_[size_t(c)] * weight;
  open.received += pixels;
  // The finished row is written into result_ and its vectors released, so only rows still filling
  // hold sums.
  if (open.received >= expectedPixels(row)) {
    finish(row, open, result_);
    open = OpenRow();  // frees the sums
  }
}

// Each cell is its sum over its weight, rounded and clamped; a cell without weight is white. A
// transposed layout writes result row r as image column r.
void TReducingSink::finish(int row, const OpenRow& open, QImage& into) const {
  const int ch = outChannels_;
  for (int x = 0; x < outW_; ++x) {
    const float w = open.weights[size_t(x)];
    uchar* out = layout_.transposed ? into.scanLine(x) + size_t(row) * ch : into.scanLine(row) + size_t(x) * ch;
    for (int c = 0; c < ch; ++c)
      out[c] = w <= 0 ? 255 : uchar(std::clamp(std::lround(open.sums[size_t(x) * ch + c] / w), 0L, 255L));
  }
}

// Works on a copy, so it can be called mid-decode: open rows show what has arrived, and result_ is
// left as it was.
QImage TReducingSink::Result() const {
  if (result_.isNull()) return {};
  QImage image = result_.copy();
  for (int row = 0; row < outH_; ++row)
    if (!open_[size_t(row)].weights.empty()) finish(row, open_[size_t(row)], image);
  return image;
}

qint64 TReducingSink::OpenBytes() const {
  qint64 bytes = 0;
  for (const OpenRow& open : open_) bytes += qint64(open.sums.size() + open.weights.size()) * qint64(sizeof(float));
  return bytes;
}

bool TRegionSink::Begin(const TRowLayout& layout) {
  outer_ = layout;
  channels_ = layout.channels;
  // Rows that are the shown picture's columns take the region turned.
  const QRect stored = layout.transposed ? QRect(region_.y(), region_.x(), region_.height(), region_.width()) : region_;
  const QRect whole(QPoint(0, 0), layout.full);
  const QRect wanted = stored & whole;
  if (wanted.isEmpty() || layout.full.isEmpty()) return false;
  // At a DCT scale the delivered pixels cover the region's cells outward.
  const double sx = double(layout.size.width()) / layout.full.width();
  const double sy = double(layout.size.height()) / layout.full.height();
  const int left = int(std::floor(wanted.x() * sx)), top = int(std::floor(wanted.y() * sy));
  const int right = std::min(layout.size.width(), std::max(left + 1, int(std::ceil((wanted.x() + wanted.width()) * sx))));
  const int bottom = std::min(layout.size.height(), std::max(top + 1, int(std::ceil((wanted.y() + wanted.height()) * sy))));
  delivered_ = QRect(left, top, right - left, bottom - top);
  // The inner sink sees the cropped picture: full is the wanted rectangle, size the delivered one.
  TRowLayout inner = layout;
  inner.full = wanted.size();
  inner.size = delivered_.size();
  return inner_.Begin(inner);
}

void TRegionSink::Put(int y, const uchar* pixels, int count, int x0, int dx) {
  // dx = 0 is dropped as well, since the divisions below need a step.
  if (y < delivered_.top() || y > delivered_.bottom() || count <= 0 || dx == 0) return;
  // The run's pixels i whose x = x0 + i * dx lies inside [left, right].
  const qint64 left = delivered_.left(), right = delivered_.right();
  qint64 from, to;
  if (dx > 0) {
    // dx = 2, x0 = 5, left 12, right 37: from = 8 / 2 = 4 (x = 13), to = 32 / 2 = 16 (x = 37); the
    // inner run starts at 13 - 12 = 1.
    from = left > x0 ? (left - x0 + dx - 1) / dx : 0;
    to = right >= x0 ? (right - x0) / dx : -1;
  } else {
    // Leftward, x0 = 40 and dx = -1 give from 3 (x = 37) and to 28 (x = 12).
    const qint64 step = -dx;
    from = x0 > right ? (x0 - right + step - 1) / step : 0;
    to = x0 >= left ? (x0 - left) / step : -1;
  }
  to = std::min<qint64>(to, count - 1);
  if (from > to) return;
  inner_.Put(y - delivered_.top(), pixels + from * channels_, int(to - from + 1), int(x0 + from * dx - left), dx);
}

}  // namespace kelpo
