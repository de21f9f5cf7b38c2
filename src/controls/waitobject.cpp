/*
 * Animates a small clock face: Next steps the hand through 30 positions, and Draw paints a white
 * ellipse with a blue outline, a fixed upward hand and a turning hand.
 */
#include "controls/waitobject.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace kelpo {

void TWaitObject::Next() {
  // Step 29 goes back to 0.
  if (++Counter >= kSteps) Counter = 0;
}

void TWaitObject::Draw(QPainter& canvas) const {
  // Saving here and restoring at the end keep the caller's pen, brush and hints.
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  canvas.setPen(QColor(0, 0, 255));
  canvas.setBrush(Qt::white);
  // The ellipse spans Left..Left+Width-1 like the bounding box of a window-system ellipse.
  canvas.drawEllipse(QRect(Left, Top, Width - 1, Height - 1));
  const QPoint c(Left + Width / 2, Top + Height / 2);
  // 12 degrees a step, starting at the top; for example, step 15 gives 90 degrees, so the hand
  // points straight down.
  const double a = (Counter * 12.0 - 90.0) * std::numbers::pi / 180.0;
  canvas.setPen(Qt::black);
  canvas.drawLine(c, QPoint(c.x(), c.y() - 4));
  canvas.drawLine(c, QPoint(c.x() + int(std::lround(5 * std::cos(a))), c.y() + int(std::lround(5 * std::sin(a)))));
  canvas.restore();
}

}  // namespace kelpo
