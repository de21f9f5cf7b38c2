#include "platform/imaging/rowsink.h"

#include <algorithm>

namespace kelpo {
namespace {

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

bool TImageSink::Begin(const TRowLayout& layout) {
  layout_ = layout;
  channels_ = layout.channels;
  const QImage::Format format = FormatOf(channels_);
  if (format == QImage::Format_Invalid || layout.size.isEmpty()) return false;
  const qint64 bytes = qint64(layout.size.width()) * layout.size.height() * channels_;
  if (bytes > maxBytes_) return false;
  Image = QImage(layout.size, format);
  if (Image.isNull()) return false;
  Image.fill(0);
  return true;
}

void TImageSink::Put(int y, const uchar* pixels, int count, int x0, int dx) {
  if (y < 0 || y >= Image.height()) return;
  uchar* line = Image.scanLine(y);
  const int width = Image.width();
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
  if (FormatOf(layout.channels) == QImage::Format_Invalid || layout.size.isEmpty()) return false;
  const int longSide = std::max(layout.size.width(), layout.size.height());
  factor_ = std::max(1, longSide / std::max(1, minLongSide_));
  width_ = (layout.size.width() + factor_ - 1) / factor_;
  height_ = (layout.size.height() + factor_ - 1) / factor_;
  outChannels_ = layout.channels == 1 ? 1 : 3;
  sums_.assign(size_t(width_) * height_ * outChannels_, 0);
  counts_.assign(size_t(width_) * height_, 0);
  return true;
}

void TReducingSink::Put(int y, const uchar* pixels, int count, int x0, int dx) {
  if (y < 0 || y >= layout_.size.height()) return;
  const int in = layout_.channels;
  const int out = outChannels_;
  const int width = layout_.size.width();
  const size_t rowStart = size_t(y / factor_) * width_;
  uint64_t* sums = sums_.data() + rowStart * out;
  uint32_t* counts = counts_.data() + rowStart;
  for (int i = 0; i < count; ++i) {
    const qint64 x = x0 + qint64(i) * dx;
    if (x < 0 || x >= width) continue;
    const size_t cell = size_t(x / factor_);
    const uchar* p = pixels + size_t(i) * in;
    uint64_t* s = sums + cell * out;
    ++counts[cell];
    if (in == 4) {
      for (int c = 0; c < 3; ++c) s[c] += OnWhite(p[c], p[3]);
    } else {
      for (int c = 0; c < out; ++c) s[c] += p[c];
    }
  }
}

QImage TReducingSink::Result() const {
  if (counts_.empty()) return {};
  QImage image(width_, height_, outChannels_ == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  if (image.isNull()) return {};
  for (int y = 0; y < height_; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < width_; ++x) {
      const size_t cell = size_t(y) * width_ + x;
      const uint32_t n = counts_[cell];
      for (int c = 0; c < outChannels_; ++c)
        line[x * outChannels_ + c] = n == 0 ? 255 : uchar((sums_[cell * outChannels_ + c] + n / 2) / n);
    }
  }
  return image;
}

}  // namespace kelpo
