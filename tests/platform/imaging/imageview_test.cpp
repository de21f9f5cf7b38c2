// The zoomable view: zoom modes, wheel zoom about the pointer, clipped selection, the line
// object, and the smooth repaint once the zoom has rested.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "platform/imaging/imageview.h"

using namespace kelpo;

namespace {

// A flat picture of the given size; the tests use only its dimensions.
QImage Picture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkBlue);
  return image;
}

class ImageViewTest : public testing::Test {
 protected:
  // The picture is twice the view's width and as tall as it, so fitting is bound by the width,
  // which ZoomModesFitThePicture relies on.
  void SetUp() override {
    view.resize(400, 300);
    view.show();
    view.SetImage(Picture(800, 300));
  }
  // The event goes straight to the viewport through sendEvent, so the zoom has changed by the time
  // Wheel returns; a delta of 120 is one notch.
  void Wheel(QPoint at, int delta) {
    QWheelEvent e(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &e);
  }
  TImageView view;
};

}  // namespace

TEST_F(ImageViewTest, ZoomModesFitThePicture) {
  const QSize area = view.maximumViewportSize();
  // maximumViewportSize is the area without scroll bars; with an 800-pixel-wide picture, a width
  // near 400 gives a zoom near 50.
  EXPECT_NEAR(view.Zoom(), 100.0 * area.width() / 800, 0.01);
  view.SetZoomMode(TImageView::ZoomMode::FitHeight);
  // Only a lower bound, with 30 pixels of height spare, so the check holds even if the view gives
  // up some height at the larger zoom.
  EXPECT_GE(view.Zoom(), 100.0 * (area.height() - 30) / 300);
  view.SetZoomMode(TImageView::ZoomMode::Actual);
  EXPECT_EQ(view.Zoom(), 100);
  // Free keeps whatever zoom is current, here the 100 that Actual set.
  view.SetZoomMode(TImageView::ZoomMode::Free);
  EXPECT_EQ(view.Zoom(), 100);
  view.SetZoomMode(TImageView::ZoomMode::Fit);
  // Fit follows a resize: halving the width about halves the zoom.
  view.resize(200, 300);
  EXPECT_NEAR(view.Zoom(), 100.0 * view.maximumViewportSize().width() / 800, 0.01);
}

TEST_F(ImageViewTest, WheelZoomKeepsThePointUnderThePointerAndSignals) {
  view.SetZoomMode(TImageView::ZoomMode::Actual);
  QSignalSpy wheel(&view, &TImageView::mouseWheel), in(&view, &TImageView::zoomIn), out(&view, &TImageView::zoomOut);
  const QPoint at(100, 120);
  const QPointF under = view.ToPicture(at);
  Wheel(at, 120);
  // One notch up from 100 gives 125, and any wheel zoom leaves the fixed modes for Free.
  EXPECT_EQ(view.Zoom(), 125);
  EXPECT_EQ(view.Mode(), TImageView::ZoomMode::Free);
  EXPECT_EQ(wheel.count(), 1);
  EXPECT_EQ(in.count(), 1);
  // The picture point that was under the pointer stays within one picture pixel of it, so the view
  // scrolls as it zooms.
  EXPECT_NEAR(view.ToPicture(at).x(), under.x(), 1.0);
  Wheel(at, -120);
  EXPECT_EQ(out.count(), 1);
  // The notch down undoes the notch up: 125 goes back to 100.
  EXPECT_NEAR(view.Zoom(), 100, 1e-9);
  // The smooth pass comes once the zoom has rested.
  EXPECT_FALSE(view.SmoothReady());
  // qWaitFor keeps processing events for up to 2000 ms, so a delayed smooth pass can run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.SmoothReady(); }, 2000));
}

TEST_F(ImageViewTest, SelectionIsClippedAndTheLineIsDrawnMovedAndResized) {
  view.SetZoomMode(TImageView::ZoomMode::Actual);
  QSignalSpy changed(&view, &TImageView::selectionChanged);
  view.SetInteraction(TImageView::Interaction::Select);
  // At Actual zoom with no scrolling, picture pixel (20, 20) is about viewport pixel (20, 20).
  const QPoint inside = view.ToViewport({20, 20}).toPoint();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, inside);
  QTest::mouseMove(view.viewport(), QPoint(395, 295));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(395, 295));
  EXPECT_GE(changed.count(), 1);
  // The drag ends near the viewport's corner, yet the selection stays inside the 800 x 300
  // picture.
  EXPECT_TRUE(view.Image().rect().contains(view.Selection()));
  EXPECT_EQ(view.Selection().topLeft(), QPoint(20, 20));
  view.SetSelection(QRect(-50, -50, 100, 100));
  // Negative corners are cut at the picture's edge: (-50, -50, 100, 100) keeps only (0, 0) to (50,
  // 50).
  EXPECT_EQ(view.Selection(), QRect(0, 0, 50, 50));
  view.SetSelection(QRect(900, 0, 10, 10));
  // A rect wholly right of the 800-pixel-wide picture leaves nothing.
  EXPECT_TRUE(view.Selection().isEmpty());

  QSignalSpy made(&view, &TImageView::newObject), moved(&view, &TImageView::objectMoveResize);
  view.SetInteraction(TImageView::Interaction::DrawLine);
  // The ends are 200 picture pixels apart in x, which at 100 % is also 200 viewport pixels.
  const QPoint a = view.ToViewport({50, 100}).toPoint(), b = view.ToViewport({250, 120}).toPoint();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, a);
  QTest::mouseMove(view.viewport(), b);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, b);
  ASSERT_EQ(made.count(), 1);
  // Finishing a line switches to editing it without a call.
  EXPECT_EQ(view.CurrentInteraction(), TImageView::Interaction::EditLine);
  EXPECT_NEAR(view.Line().x2() - view.Line().x1(), 200, 1);
  // Dragging an end resizes; dragging the middle moves.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, b);
  QTest::mouseMove(view.viewport(), b + QPoint(0, 30));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, b + QPoint(0, 30));
  // The pressed end was b, at picture (250, 120): 30 pixels down puts y2 at 150 and leaves the
  // first end at y1 100.
  EXPECT_NEAR(view.Line().y2(), 150, 1);
  EXPECT_NEAR(view.Line().y1(), 100, 1);
  // The line now runs from (50, 100) to (250, 150), so its centre is (150, 125).
  const QPoint middle = view.ToViewport(view.Line().center()).toPoint();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, middle + QPoint(0, 40));  // within the pick distance
  QTest::mouseMove(view.viewport(), middle + QPoint(10, 40));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, middle + QPoint(10, 40));
  // A 10-pixel move shifts both ends: x1 from 50 to 60, y1 still 100.
  EXPECT_NEAR(view.Line().x1(), 60, 1);
  EXPECT_NEAR(view.Line().y1(), 100, 1);
  // One signal for the resize and one for the move.
  EXPECT_EQ(moved.count(), 2);
  view.RemoveObjects();
  EXPECT_FALSE(view.HasLine());
  // With no line left, the interaction falls back to Scroll.
  EXPECT_EQ(view.CurrentInteraction(), TImageView::Interaction::Scroll);
}

// A picture shown from a reduced copy: every coordinate stays in the picture's own pixels, and
// once the zoom shows more than the copy holds, the part in sight is asked for at the
// screen's resolution.
TEST(ImageViewReduced, MeasuresInThePicturesPixelsAndAsksForTheSharperPart) {
  TImageView view;
  view.resize(400, 300);
  view.show();
  QImage reduced(100, 75, QImage::Format_RGB32);
  reduced.fill(Qt::darkGreen);
  // The 100 x 75 copy stands for a 4000 x 3000 picture; zoom and selection use the larger size.
  view.SetReducedImage(reduced, QSize(4000, 3000));
  EXPECT_TRUE(view.IsReduced());
  EXPECT_EQ(view.PictureSize(), QSize(4000, 3000));
  // Fit is worked out from the full size: a 400-pixel width gives about 10 %.
  EXPECT_NEAR(view.Zoom(), 100.0 * std::min(view.maximumViewportSize().width() / 4000.0,
                                            view.maximumViewportSize().height() / 3000.0), 0.01);
  view.SetSelection(QRect(3900, 2900, 500, 500));
  // 3900 + 500 is cut at 4000, leaving 100 x 100.
  EXPECT_EQ(view.Selection(), QRect(3900, 2900, 100, 100)) << "clipped to the picture, not to the copy";

  QSignalSpy wanted(&view, &TImageView::detailWanted);
  view.SetZoomMode(TImageView::ZoomMode::Actual);
  // The request comes after a change of zoom, not within SetZoomMode, hence the wait.
  ASSERT_TRUE(wanted.wait(2000));
  const QRect region = wanted.last().at(0).toRect();
  const QSize box = wanted.last().at(1).toSize();
  const QRect inSight = view.VisibleRegion();
  EXPECT_EQ(inSight.topLeft(), QPoint(0, 0));
  EXPECT_TRUE(region.contains(inSight));
  // At 100 % one picture pixel is one screen pixel, so the asked size equals the region's size.
  EXPECT_EQ(box, region.size()) << "at 100 % the part comes at its own pixels";

  // The part painted over the copy; a point of it maps to the same picture pixel.
  QImage part(region.size(), QImage::Format_RGB32);
  part.fill(Qt::red);
  view.SetDetail(part, region);
  const QImage shot = view.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(50, 50), QColor(Qt::red));
  // At 100 % with the view at the top-left, viewport and picture coordinates are the same.
  EXPECT_EQ(view.ToPicture(QPointF(50, 50)), QPointF(50, 50));
  // Back at fit, the copy is sharp enough: the part goes.
  view.SetZoomMode(TImageView::ZoomMode::Fit);
  // QTRY_VERIFY polls while events run, since the detail is dropped later.
  QTRY_VERIFY(view.Detail().isNull());
  EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(view.ToViewport(QPointF(10, 10)).toPoint()),
            QColor(Qt::darkGreen));
}
