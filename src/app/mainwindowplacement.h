#pragma once
// Where the main window goes on the screen.
#include <QRect>
#include <QSize>

namespace kelpo {

inline constexpr QSize kMainWindowSize{1150, 768};

// The main window's outer rectangle inside workArea. Each direction is treated by itself: a
// size that fits is centred in the work area (offset from its origin, which is not (0, 0) when
// a panel lies at the left or top); a size that does not fit shrinks to the work area and
// starts at its edge.
QRect MainWindowPlacement(const QRect& workArea, const QSize& outer = kMainWindowSize);

}  // namespace kelpo
