#pragma once
// Decoders hand their pixel rows to a sink, so that a thumbnail is reduced as the rows come
// and never needs the whole picture in memory. Safe on any thread.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

namespace kelpo {

// What a decoder delivers: rows of `size` pixels of 1 (grey), 3 (RGB) or 4 (RGBA with straight
// alpha) bytes each. `full` is the picture's own size (larger than `size` when a JPEG is
// decoded at a DCT scale).
struct TRowLayout {
  QSize full;
  QSize size;
  int channels = 0;
};

// The bounds a decode works within: the pixels delivered, and the bytes of the decoder's own
// buffers (libjpeg's coefficient store, libtiff's strips and tiles, row buffers).
struct TDecodeLimits {
  qint64 maxPixels;
  qint64 memory;
};

class TRowSink {
 public:
  virtual ~TRowSink() = default;
  // Before the first row; false refuses the picture and the decoder stops.
  virtual bool Begin(const TRowLayout& layout) = 0;
  // count pixels of row y, the i-th of them at x = x0 + i * dx: interlace passes step by
  // more than 1, mirrored rows by -1, a tile or a frame starts inside the row. Pixels
  // outside the picture are ignored.
  virtual void Put(int y, const uchar* pixels, int count, int x0, int dx) = 0;
};

// The whole picture as a QImage: Format_Grayscale8, Format_RGB888 or Format_RGBA8888.
// Refuses a picture whose pixels would take more than maxBytes.
class TImageSink : public TRowSink {
 public:
  explicit TImageSink(qint64 maxBytes) : maxBytes_(maxBytes) {}
  bool Begin(const TRowLayout& layout) override;
  void Put(int y, const uchar* pixels, int count, int x0, int dx) override;
  const TRowLayout& Layout() const { return layout_; }
  QImage Image;

 private:
  qint64 maxBytes_;
  TRowLayout layout_;
  int channels_ = 0;
};

// Averages blocks of factor x factor pixels, the largest whole factor that keeps the longer
// side at least minLongSide, with transparency laid onto white. Memory grows with the
// reduced picture only, whatever the size of the rows.
class TReducingSink : public TRowSink {
 public:
  explicit TReducingSink(int minLongSide) : minLongSide_(minLongSide) {}
  bool Begin(const TRowLayout& layout) override;
  void Put(int y, const uchar* pixels, int count, int x0, int dx) override;
  // Format_Grayscale8 or Format_RGB888; blocks no row reached are white.
  QImage Result() const;
  const TRowLayout& Layout() const { return layout_; }

 private:
  int minLongSide_;
  TRowLayout layout_;
  int factor_ = 1;
  int outChannels_ = 0;
  int width_ = 0, height_ = 0;  // reduced
  std::vector<uint64_t> sums_;
  std::vector<uint32_t> counts_;
};

}  // namespace kelpo
