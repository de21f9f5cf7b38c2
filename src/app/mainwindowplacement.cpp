#include "app/mainwindowplacement.h"

namespace kelpo {
namespace {

struct Span {
  int start;
  int length;
};

Span place(int areaStart, int areaLength, int length) {
  if (length > areaLength) return {areaStart, areaLength};
  return {areaStart + (areaLength - length) / 2, length};
}

}  // namespace

QRect MainWindowPlacement(const QRect& workArea, const QSize& outer) {
  const Span h = place(workArea.left(), workArea.width(), outer.width());
  const Span v = place(workArea.top(), workArea.height(), outer.height());
  return QRect(h.start, v.start, h.length, v.length);
}

}  // namespace kelpo
