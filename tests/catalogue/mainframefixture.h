#pragma once
// The program's main frame over a job file opened by the data module, in a shown window; the
// frame switches that reach it are recorded.
#include <QObject>
#include <vector>

#include "frames/framefixture.h"

namespace kelpo {
class TKelpoMainFrame;
class TaWebLabel;
}  // namespace kelpo

namespace kelpo::test {

class SwitchRecorder : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::vector<int> codes;
  std::vector<int> lParams;
};

class MainFrameTest : public FrameDbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A left-button press and release, then the posted events.
  static void Press(QWidget* widget);
  // Posts the switch and lets the main frame carry it out.
  void SwitchTo(int code);

  TKelpoMainFrame* main = nullptr;  // owned by the window
  SwitchRecorder switches;
};

}  // namespace kelpo::test
