#pragma once
// Where the main window goes on the screen.
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kelpo {

inline constexpr QSize kMainWindowSize{1150, 768};

// The main window's outer rectangle inside workArea. Each direction is treated by itself: a
// size that fits is centred in the work area (offset from its origin, which is not (0, 0) when
// a panel lies at the left or top); a size that does not fit shrinks to the work area and
// starts at its edge.
QRect MainWindowPlacement(const QRect& workArea, const QSize& outer = kMainWindowSize);

// Puts a window's frame, title bar included, on an outer rectangle. Qt places and sizes a
// window's inside; the window manager's frame is known only some time after the window is
// shown (and Qt tells nobody when), so the inside is placed at once as if there were no frame
// and placed again, once, when the frame shows up: looked for on the window's events and for
// a few seconds after it is shown.
class TOuterPlacement : public QObject {
 public:
  using FrameMargins = std::function<QMargins()>;
  // frameMargins: the window manager's frame around the window; by default its handle's.
  TOuterPlacement(QWidget* window, const QRect& outer, FrameMargins frameMargins = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Places the window inside its frame once the frame is known; true when done.
  bool placeInsideFrame();

  QPointer<QWidget> window_;
  QRect outer_;
  FrameMargins frameMargins_;
  bool placed_ = false;  // placed with its frame: the user's moves and sizes are theirs
  QTimer look_;          // looks for the frame after the window is shown
  int looks_ = 0;
};

}  // namespace kelpo
