#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelpo
