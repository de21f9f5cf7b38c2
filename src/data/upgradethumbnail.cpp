/*
 * Computes the size of a version-3 page thumbnail, resamples the picture to it and encodes the
 * result as JPEG. UpgradeThumbnailSize fixes the longer side at 100 pixels and scales the other in
 * proportion. ResampleBilinear interpolates one 8-bit channel per byte, from one or three
 * channels. UpgradeThumbnail chains the two with quality 80.
 */
#include "data/upgradethumbnail.h"

#include <QtMath>
#include <algorithm>

#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"

namespace kelpo {

namespace {
constexpr int kSide = 100;

// Example: Proportional(100, 1000, 1) is round(0.1) = 0, raised to 1.
int Proportional(int side, int scaledFrom, int other) {
  return std::max(1, static_cast<int>(qRound(static_cast<double>(other) * side / scaledFrom)));
}
}  // namespace

QSize UpgradeThumbnailSize(const QSize& picture) {
  // Three tests in this order, each on the size the previous one left.
  QSize s = picture;
  // Example: 50×200 gives 25×100 here, and the other two tests leave it. A 300×200 picture skips
  // this one, and the next test makes it 100×67 (200·100/300 ≈ 66.7).
  if (s.height() > s.width()) s = QSize(Proportional(kSide, s.height(), s.width()), kSide);
  if (s.height() < s.width()) s = QSize(kSide, Proportional(kSide, s.width(), s.height()));
  // A square comes out 100×100 at any size, even 40×40 (enlarged).
  if (s.height() == s.width()) s = QSize(kSide, kSide);
  return s;
}

QImage ResampleBilinear(const QImage& image, const QSize& size) {
  if (image.isNull() || size.isEmpty()) return {};
  // Any format but 8-bit grey becomes RGB888 and loses its alpha, so a pixel is one or three
  // bytes.
  const QImage src = image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_RGB888);
  const int channels = src.format() == QImage::Format_Grayscale8 ? 1 : 3;
  QImage out(size, src.format());
  const double sx = static_cast<double>(src.width()) / size.width();
  const double sy = static_cast<double>(src.height()) / size.height();
  for (int y = 0; y < size.height(); ++y) {
    // Pixel centres map onto pixel centres.
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, static_cast<double>(src.height() - 1));
    const int y0 = static_cast<int>(fy);
    // On the last source row, y1 equals y0, and the row mixes with itself.
    const int y1 = std::min(y0 + 1, src.height() - 1);
    const double wy = fy - y0;
    const uchar* r0 = src.constScanLine(y0);
    const uchar* r1 = src.constScanLine(y1);
    uchar* line = out.scanLine(y);
    for (int x = 0; x < size.width(); ++x) {
      const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, static_cast<double>(src.width() - 1));
      const int x0 = static_cast<int>(fx);
      const int x1 = std::min(x0 + 1, src.width() - 1);
      const double wx = fx - x0;
      for (int c = 0; c < channels; ++c) {
        const double top = r0[x0 * channels + c] * (1 - wx) + r0[x1 * channels + c] * wx;
        const double bottom = r1[x0 * channels + c] * (1 - wx) + r1[x1 * channels + c] * wx;
        line[x * channels + c] = static_cast<uchar>(qRound(top * (1 - wy) + bottom * wy));
      }
    }
  }
  return out;
}

QByteArray UpgradeThumbnail(const QImage& picture) {
  if (picture.isNull()) return {};
  return EncodeJpeg(ResampleBilinear(picture, UpgradeThumbnailSize(picture.size())), 80);
}

}  // namespace kelpo
