// The editing view's undo entries: copies while they are small, the step alone beyond that,
// made again from the copy below or from the page when asked for.
#include <gtest/gtest.h>

#include <QImage>

#include "images/undostack.h"
#include "platform/imaging/imageops.h"

namespace kelpo {
namespace {

QImage Start() {
  QImage image(40, 30, QImage::Format_RGB888);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.setPixelColor(x, y, QColor(x * 6, y * 8, 50));
  return image;
}

TEST(UndoStack, StepsKeptWithoutCopiesAreMadeAgainFromThePage) {
  const struct {
    const char* name;
    qint64 copyBytes;
  } cases[] = {{"copies", TUndoStack::kCopyBytes}, {"steps only", 0}};
  const std::vector<TUndoStack::Redo> steps = {
      [](const QImage& p) { return FlipVertical(p); },
      [](const QImage& p) { return Crop(p, QRect(3, 2, 25, 20)); },
      [](const QImage& p) { return Negative(p); },
      [](const QImage& p) { return RotateQuarter(p, 90); },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int reads = 0;
    TUndoStack undo;
    undo.SetCopyBudget(c.copyBytes);
    undo.SetLimit(3);
    undo.SetOrigin([&reads] {
      ++reads;
      return Start();
    });
    std::vector<QImage> pictures{Start()};
    for (const auto& step : steps) {
      undo.Push(pictures.back(), 0, step);
      pictures.push_back(step(pictures.back()));
    }
    EXPECT_EQ(undo.Count(), 3) << "the oldest forgotten";
    if (c.copyBytes == 0) EXPECT_EQ(undo.CopyBytes(), 0);
    for (int i = 3; i >= 1; --i) {
      EXPECT_EQ(undo.Top(), pictures[size_t(i)]) << i;
      undo.DropTop();
    }
    EXPECT_TRUE(undo.IsEmpty());
    EXPECT_EQ(reads > 0, c.copyBytes == 0) << "the page is read again only for steps kept without copies";
  }
}

// A run of level moves keeps its starting picture whatever the budget: every move starts
// from it, and the last move's setting is the step.
TEST(UndoStack, AStepWithoutItsRedoKeepsItsCopy) {
  TUndoStack undo;
  undo.SetCopyBudget(0);
  undo.SetOrigin([] { return Start(); });
  undo.Push(Start(), 0, [](const QImage& p) { return FlipHorizontal(p); });
  const QImage flipped = FlipHorizontal(Start());
  undo.Push(flipped, 1);
  EXPECT_TRUE(undo.TopIsCopy());
  undo.SetTopRedo([](const QImage& p) { return AdjustBCS(p, 20, 0, 0); });
  EXPECT_EQ(undo.Top(), flipped);
  EXPECT_EQ(undo.Pop(), flipped);
  EXPECT_FALSE(undo.TopIsCopy());
  EXPECT_EQ(undo.Pop(), Start());
}

}  // namespace
}  // namespace kelpo
