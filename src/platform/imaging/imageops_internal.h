#pragma once
// Helpers shared by the image operation sources; not part of the layer's interface.
#include <QImage>
#include <algorithm>
#include <thread>
#include <vector>

#include "platform/imaging/imagedecoder.h"

namespace kelpo::imageops {

inline bool IsGrey(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16: return true;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8: return image.isGrayscale();
    default: return false;
  }
}

// The working copy every pixel loop runs on: Grayscale8 for grey pictures, ARGB32 for pictures
// with transparency, RGB32 otherwise (one byte per channel, B G R A in memory on this machine).
inline QImage WorkCopy(const QImage& image) {
  if (IsGrey(image)) return image.convertToFormat(QImage::Format_Grayscale8);
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

inline bool Allowed(int w, int h) { return w > 0 && h > 0 && PixelCountAllowed(w, h); }

inline uchar Clamp8(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : uchar(v + 0.5); }
inline uchar Clamp8i(int v) { return uchar(std::clamp(v, 0, 255)); }

// Row pointers of an image that worker threads write: taken once, here, so that no thread
// runs QImage's detach (which copies shared pixels and counts detaches without a lock).
class WritableRows {
 public:
  explicit WritableRows(QImage& image) : bits_(image.bits()), bpl_(image.bytesPerLine()) {}
  uchar* operator[](int y) const { return bits_ + y * bpl_; }
  bool IsNull() const { return bits_ == nullptr; }

 private:
  uchar* bits_;
  qsizetype bpl_;
};

// Runs f(first, last) over [0, rows) split into bands, one per worker thread.
template <typename F>
void ParallelRows(int rows, F&& f) {
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  const int bands = std::clamp(rows / 64, 1, std::min(cores, 8));
  if (bands == 1) {
    f(0, rows);
    return;
  }
  std::vector<std::thread> threads;
  for (int b = 1; b < bands; ++b)
    threads.emplace_back([&, b] { f(rows * b / bands, rows * (b + 1) / bands); });
  f(0, rows / bands);
  for (auto& t : threads) t.join();
}

}  // namespace kelpo::imageops
