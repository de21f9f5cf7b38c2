#pragma once
// Decoders hand their pixel rows to a sink, so that a thumbnail is reduced as the rows come
// and never needs the whole picture in memory. Safe on any thread.
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelpo {

// What a decoder delivers: rows of `size` pixels of 1 (grey), 3 (RGB) or 4 (RGBA with straight
// alpha) bytes each. `full` is the picture's own size (larger than `size` when a JPEG is
// decoded at a DCT scale).
struct TRowLayout {
  QSize full;
  QSize size;
  int channels = 0;
  // The rows are the shown picture's columns (a TIFF stored turned by a quarter): the sink
  // exchanges x and y, so its picture is size transposed.
  bool transposed = false;
  QSize ShownFull() const { return transposed ? full.transposed() : full; }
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

// Keeps no row: a decode into it only proves that the picture's data is whole.
class TDiscardingSink : public TRowSink {
 public:
  bool Begin(const TRowLayout&) override { return true; }
  void Put(int, const uchar*, int, int, int) override {}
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

// Reduces the picture as its rows come to fit a box (no larger than the picture itself, the
// proportions kept, each side rounded, at least 1): every pixel of the result is the average
// of the area of the picture it covers, with transparency laid onto white. What it keeps
// besides the result is a row of sums of the result's width for each result row not yet
// complete (two when the rows come in order, the whole result only for interlaced rows) and
// a table of the delivered rows' width.
class TReducingSink : public TRowSink {
 public:
  explicit TReducingSink(QSize box) : box_(box) {}
  // The result's longer side at most longSide.
  explicit TReducingSink(int longSide) : box_(longSide, longSide) {}
  bool Begin(const TRowLayout& layout) override;
  void Put(int y, const uchar* pixels, int count, int x0, int dx) override;
  // Format_Grayscale8 or Format_RGB888, turned as the layout says; areas no row reached are
  // white.
  QImage Result() const;
  const TRowLayout& Layout() const { return layout_; }
  // The bytes of sums kept now (rows begun and not yet complete).
  qint64 OpenBytes() const;

 private:
  struct OpenRow {
    std::vector<float> sums;     // outW x channels
    std::vector<float> weights;  // outW
    qint64 received = 0;         // delivered pixels that touched the row
  };
  template <int In>
  void accumulate(const uchar* pixels, int count, qint64 x0, int dx);
  void addTo(int row, float weight, int from, int to, qint64 pixels);
  void finish(int row, const OpenRow& open, QImage& into) const;
  qint64 expectedPixels(int row) const;
  // The result row delivered row y falls in first, and its share there (the rest, if any,
  // falls in the next).
  std::pair<int, float> rowSpan(int y) const;

  QSize box_;
  TRowLayout layout_;
  int outChannels_ = 0;
  int outW_ = 0, outH_ = 0;  // as delivered (before any transposing)
  double scaleX_ = 1, scaleY_ = 1;
  std::vector<int> columnCell_;       // per delivered column: its first result column
  std::vector<float> columnWeight_;   // and the share of it that falls there
  std::vector<float> rowSums_, rowWeights_;  // one delivered row reduced across
  std::vector<int> rowsReaching_;     // by result row: the delivered rows that touch it
  std::vector<OpenRow> open_;         // by result row; empty vectors when not open
  QImage result_;
};

// Passes on to another sink only the rows and columns of one rectangle of the picture, as if
// the picture were that rectangle: what the picture's part seen at a zoom takes. The rectangle
// is in the shown picture's own pixels (TRowLayout::ShownFull), whatever the DCT scale or the
// turn of the rows delivered. Keeps nothing itself.
class TRegionSink : public TRowSink {
 public:
  TRegionSink(QRect region, TRowSink& inner) : region_(region), inner_(inner) {}
  bool Begin(const TRowLayout& layout) override;
  void Put(int y, const uchar* pixels, int count, int x0, int dx) override;
  // The whole picture's layout as the decoder gave it.
  const TRowLayout& Outer() const { return outer_; }

 private:
  TRowLayout outer_;
  QRect region_;
  TRowSink& inner_;
  QRect delivered_;  // the region in the delivered rows' pixels
  int channels_ = 0;
};

}  // namespace kelpo
