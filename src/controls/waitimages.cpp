#include "controls/waitimages.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace kelpo {
namespace {

// A ring of six dots; the dark head moves one place clockwise per frame and the others fade
// behind it, so the cycle reads as a rotation.
QImage renderFrame(int index) {
  QImage image(kWaitImageWidth, kWaitImageHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(128, 128, 128));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, kWaitImageWidth - 1, kWaitImageHeight - 1));

  const QPointF centre(kWaitImageWidth / 2.0, kWaitImageHeight / 2.0);
  const double ring = 12.5;
  const double dot = 4.5;
  p.setPen(Qt::NoPen);
  for (int k = 0; k < kWaitImageCount; ++k) {
    const int age = (index - k + kWaitImageCount) % kWaitImageCount;  // 0: the head
    const double angle = (k * 60.0 - 90.0) * std::numbers::pi / 180.0;
    const QPointF at(centre.x() + ring * std::cos(angle), centre.y() + ring * std::sin(angle));
    const int fade = age * 34;
    p.setBrush(QColor(std::min(255, 20 + fade), std::min(255, 70 + fade), std::min(255, 160 + fade / 2)));
    p.drawEllipse(at, dot - age * 0.3, dot - age * 0.3);
  }
  return image;
}

}  // namespace

const std::vector<QImage>& WaitImages() {
  static const std::vector<QImage> images = [] {
    std::vector<QImage> list;
    for (int i = 0; i < kWaitImageCount; ++i) list.push_back(renderFrame(i));
    return list;
  }();
  return images;
}

}  // namespace kelpo
