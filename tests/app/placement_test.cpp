#include <gtest/gtest.h>

#include <QApplication>
#include <QMoveEvent>
#include <QWidget>

#include "app/mainwindowplacement.h"

namespace kelpo {
namespace {

struct PlacementCase {
  QRect workArea;
  QRect expected;
};

TEST(MainWindowPlacement, CentresWhatFitsAndShrinksWhatDoesNot) {
  const PlacementCase cases[] = {
      {{0, 0, 1024, 738}, {0, 0, 1024, 738}},
      {{0, 0, 1280, 1024}, {65, 128, 1150, 768}},
      {{0, 0, 1150, 768}, {0, 0, 1150, 768}},
      {{0, 0, 1151, 769}, {0, 0, 1150, 768}},    // odd remainders round down
      {{0, 0, 1920, 700}, {385, 0, 1150, 700}},  // only the height is too small
      {{0, 0, 1000, 1080}, {0, 156, 1000, 768}}, // only the width is too small
      // Work areas not at the screen's origin (a panel at the left or top, a second screen).
      {{60, 32, 1280, 1024}, {125, 160, 1150, 768}},
      {{1920, 0, 1024, 738}, {1920, 0, 1024, 738}},
      {{-1280, 40, 1280, 984}, {-1215, 148, 1150, 768}},
  };
  for (const PlacementCase& c : cases)
    EXPECT_EQ(MainWindowPlacement(c.workArea), c.expected) << c.workArea.x() << "," << c.workArea.y() << " "
                                                            << c.workArea.width() << "x" << c.workArea.height();
}

// The placement is the outer rectangle, frame and title bar included: once the window
// manager's frame is known the inside shrinks into it; later moves and sizes are the user's.
TEST(MainWindowPlacement, FrameAndTitleBarGoInsideThePlacement) {
  QWidget window;
  QMargins frame;  // unknown until the window is shown
  const QRect outer(65, 16, 1150, 768);
  new TOuterPlacement(&window, outer, [&frame] { return frame; });
  EXPECT_EQ(window.geometry(), outer);
  window.show();
  EXPECT_EQ(window.geometry(), outer);

  frame = QMargins(4, 28, 4, 4);
  QMoveEvent moved(window.pos(), window.pos());
  QApplication::sendEvent(&window, &moved);
  EXPECT_EQ(window.geometry(), QRect(69, 44, 1142, 736));

  window.setGeometry(10, 10, 500, 400);  // the user's
  QApplication::sendEvent(&window, &moved);
  EXPECT_EQ(window.geometry(), QRect(10, 10, 500, 400));
}

}  // namespace
}  // namespace kelpo
