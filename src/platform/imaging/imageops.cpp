// Geometry (turns, flips, crops), grey scale, negative, auto-crop and the straightening angle.
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <numbers>

#include "platform/imaging/imageops.h"
#include "platform/imaging/imageops_internal.h"

namespace kelpo {

using namespace imageops;

namespace {

// Qt turns clockwise as seen for positive angles (y grows downwards).
QTransform TurnAsSeen(double degrees) { return QTransform().rotate(-degrees); }

QImage KeepGrey(const QImage& source, QImage result) {
  if (IsGrey(source) && result.format() != QImage::Format_Grayscale8)
    return result.convertToFormat(QImage::Format_Grayscale8);
  return result;
}

}  // namespace

QImage RotateQuarter(const QImage& image, int degrees) {
  if (image.isNull() || degrees % 90 != 0) return {};
  const int turn = ((degrees % 360) + 360) % 360;
  if (turn == 0) return image.copy();
  // Qt's transformed takes its exact pixel-copying path for pure quarter turns.
  return image.transformed(TurnAsSeen(turn));
}

QImage RotateFree(const QImage& image, double degrees, const QColor& background, bool antialias) {
  if (image.isNull() || !std::isfinite(degrees)) return {};
  const double turn = std::fmod(degrees, 360.0);
  if (std::fmod(turn, 90.0) == 0) return RotateQuarter(image, int(turn));
  const QTransform t = TurnAsSeen(turn);
  const QRectF bounds = t.mapRect(QRectF(0, 0, image.width(), image.height()));
  // A hair less than the exact extent so that rounding noise does not add a column.
  const int w = int(std::ceil(bounds.width() - 1e-6));
  const int h = int(std::ceil(bounds.height() - 1e-6));
  if (!Allowed(w, h)) return {};
  const bool alpha = image.hasAlphaChannel();
  QImage out(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (out.isNull()) return {};
  out.fill(background);
  const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  {
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, antialias);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.translate(w / 2.0, h / 2.0);
    p.setTransform(t, true);
    p.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), source);
  }
  return KeepGrey(image, std::move(out));
}

QImage FlipVertical(const QImage& image) { return image.isNull() ? QImage() : image.mirrored(false, true); }

QImage FlipHorizontal(const QImage& image) { return image.isNull() ? QImage() : image.mirrored(true, false); }

QImage Crop(const QImage& image, const QRect& rect) {
  const QRect r = rect.normalized() & image.rect();
  if (image.isNull() || r.isEmpty()) return {};
  return image.copy(r);
}

QImage ToGrey(const QImage& image) {
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_Grayscale8);
}

QImage Negative(const QImage& image) {
  if (image.isNull()) return {};
  QImage out = IsGrey(image) ? image.convertToFormat(QImage::Format_Grayscale8) : image.copy();
  out.invertPixels();
  return out;
}

QRect AutoCropRect(const QImage& image, int tolerance) {
  if (image.isNull()) return {};
  const QImage work = WorkCopy(image);
  const bool grey = work.format() == QImage::Format_Grayscale8;
  const int channels = grey ? 1 : 3;
  const int step = grey ? 1 : 4;
  const uchar* corner = work.constScanLine(0);
  uchar ref[3];
  for (int c = 0; c < channels; ++c) ref[c] = corner[c];
  auto near = [&](const uchar* px) {
    for (int c = 0; c < channels; ++c)
      if (std::abs(int(px[c]) - int(ref[c])) > tolerance) return false;
    return true;
  };
  auto rowUniform = [&](int y, int x0, int x1) {
    const uchar* line = work.constScanLine(y);
    for (int x = x0; x <= x1; ++x)
      if (!near(line + x * step)) return false;
    return true;
  };
  auto columnUniform = [&](int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      if (!near(work.constScanLine(y) + x * step)) return false;
    return true;
  };
  int top = 0, bottom = work.height() - 1, left = 0, right = work.width() - 1;
  while (top <= bottom && rowUniform(top, left, right)) ++top;
  if (top > bottom) return image.rect();  // all one colour: nothing to keep apart
  while (rowUniform(bottom, left, right)) --bottom;
  while (columnUniform(left, top, bottom)) ++left;
  while (columnUniform(right, top, bottom)) --right;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage AutoCrop(const QImage& image, int tolerance) {
  if (image.isNull()) return {};
  return image.copy(AutoCropRect(image, tolerance));
}

double LineStraighteningAngle(double l, double t, double w, double h) {
  (void)l;
  (void)t;
  // The angle of the line as seen, counter-clockwise from the right, in [0, 360).
  double lambda = std::atan2(-h, w) * 180 / std::numbers::pi;
  if (lambda < 0) lambda += 360;
  double c = 360 - lambda;
  if (c >= 360) c = 0;
  // To the nearest axis; exactly 45 past an axis goes to the lower one.
  const double axis = std::floor(c / 90) * 90;
  const double past = c - axis;
  const double r = past <= 45 ? past : past - 90;
  return r + 0.0;  // no -0.0
}

}  // namespace kelpo
