/*
 * Sets up the program's main frame filling a 1000×700 shown window over the base fixture's data,
 * and records the WParam and LParam of each frame-switch event the frame receives. SetUp clears
 * the records after its first event pass, so a test sees only the switches it causes; TearDown
 * clears MainFrame before the base fixture's teardown.
 */
#include "catalogue/mainframefixture.h"

#include <QCoreApplication>
#include <QTest>

#include "app/kelpomainframeu.h"
#include "common/vars.h"
#include "frames/frameevents.h"
#include "frames/frameswitch.h"

namespace kelpo::test {

bool SwitchRecorder::eventFilter(QObject*, QEvent* event) {
  if (int(event->type()) == kFrameSwitchMessage) {
    const auto* e = static_cast<FrameSwitchEvent*>(event);
    codes.push_back(e->WParam);
    lParams.push_back(e->LParam);
  }
  // Returning false lets the event go on to the main frame.
  return false;
}

void MainFrameTest::SetUp() {
  FrameDbTest::SetUp();
  if (HasFatalFailure()) return;
  window_->resize(1000, 700);
  main = new TKelpoMainFrame(window_.get());
  MainFrame = main;
  main->setGeometry(window_->rect());
  main->installEventFilter(&switches);
  window_->show();
  QCoreApplication::processEvents();
  switches.codes.clear();
  switches.lParams.clear();
}

void MainFrameTest::TearDown() {
  MainFrame = nullptr;
  FrameDbTest::TearDown();
}

void MainFrameTest::Press(QWidget* widget) {
  QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(3, 3));
  QCoreApplication::processEvents();
}

void MainFrameTest::SwitchTo(int code) {
  PostFrameSwitch(code);
  QCoreApplication::processEvents();
}

}  // namespace kelpo::test
