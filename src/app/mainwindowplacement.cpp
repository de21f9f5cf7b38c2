/*
 * Works out the main window's outer rectangle by centring each direction on its own, then keeps a
 * window's frame on that rectangle. TOuterPlacement sets the inside at once, then places it again
 * a single time once the frame margins are known. It looks for them on Show, Move and Resize, and
 * after a show also every 50 ms. The first success stops the timer and removes the event filter.
 */
#include "app/mainwindowplacement.h"

#include <QEvent>
#include <QWindow>

namespace kelpo {
namespace {

struct Span {
  int start;
  int length;
};

Span place(int areaStart, int areaLength, int length) {
  // Example: a 768-high window in a work area with top 24 and height 1000 starts at 24 + (1000 -
  // 768) / 2 = 140.
  if (length > areaLength) return {areaStart, areaLength};
  return {areaStart + (areaLength - length) / 2, length};
}

}  // namespace

QRect MainWindowPlacement(const QRect& workArea, const QSize& outer) {
  const Span h = place(workArea.left(), workArea.width(), outer.width());
  const Span v = place(workArea.top(), workArea.height(), outer.height());
  return QRect(h.start, v.start, h.length, v.length);
}

TOuterPlacement::TOuterPlacement(QWidget* window, const QRect& outer, FrameMargins frameMargins)
    : QObject(window), window_(window), outer_(outer), frameMargins_(std::move(frameMargins)) {
  // The default asks the native window, and gives null margins while there is none.
  if (!frameMargins_)
    frameMargins_ = [this] { return window_ && window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins(); };
  window->setGeometry(outer);
  window->installEventFilter(this);
  look_.setInterval(50);
  connect(&look_, &QTimer::timeout, this, [this] {
    if (placeInsideFrame() || ++looks_ >= 100) look_.stop();  // a window without a frame: 5 s
  });
}

bool TOuterPlacement::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // Returning false below lets the window handle each of its events as usual.
      if (!placeInsideFrame()) look_.start();
      break;
    case QEvent::Move:
    case QEvent::Resize:
      placeInsideFrame();
      break;
    default:
      break;
  }
  return false;
}

bool TOuterPlacement::placeInsideFrame() {
  if (placed_) return true;
  if (!window_ || !window_->isVisible()) return false;
  const QMargins frame = frameMargins_();
  // Null margins mean the frame is not known yet, so the caller keeps looking.
  if (frame.isNull()) return false;
  placed_ = true;
  look_.stop();
  window_->removeEventFilter(this);
  // Example: outer (65,128) 1150x768 with margins 1,30,1,1 gives an inside of (66,158) 1148x737.
  window_->setGeometry(outer_.marginsRemoved(frame));
  return true;
}

}  // namespace kelpo
