#pragma once
// The main frame: switches the content frames by frame code, keeps them for its life, keeps
// the back-and-forward history, and turns key combinations into clicks of the current
// frame's buttons. Switches arrive as posted events (1025), so they run after the handler
// that asked for them, in posting order.
#include <QWidget>
#include <vector>

#include "frames/baseframe.h"

namespace kelpo {

namespace db {
class Dataset;
}

class TButFrame;
class TaWebLabel;

inline constexpr int kMaxFrameCode = 200;
inline constexpr int kReportFrameCode = 16;  // shown again when asked for again: its kind may change

class TBaseMainFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TBaseMainFrame(QWidget* owner);
  ~TBaseMainFrame() override;

  std::vector<TBaseFrame*> Frames;  // slot per code 0…200; owned through Qt parenthood
  TBaseFrame* CurrentFrame = nullptr;
  std::vector<int> HistList;
  std::vector<int> HistReportTypes;  // ReportType of each entry: the kind of list code 16 shows
  int HistPos = -1;

  virtual void InitFrames();
  TBaseFrame* GetFrame(int code);
  virtual void UpdateFrame(TBaseFrame* frame);
  virtual void LoadFrame(TBaseFrame*& frame, int codeFrame, int param);
  // Keyboard commands: each clicks its button of the frame shown when that button is enabled.
  // The key then goes on to the focused control as well, unless the control would act on the
  // user's text with it too (each such key says why); true means the caller consumes it.
  virtual bool FormKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift, QWidget* form);
  virtual void SelectLabel(TButFrame* group, TaWebLabel* label);
  virtual void InitFrame(int code);
  // A dataset was re-read by the data module's silent refresh.
  virtual void RefreshDataSets(db::Dataset* ds) {}
  void FrameResize();

  // Back (-1) and Forward (+1): move the history position and post the code found there,
  // with the report kind the entry was shown with. Ignored when the move would leave the
  // history.
  void StepHistory(int delta);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Clicks the named button of the frame when it exists and is enabled.
  static void ClickIfEnabled(QWidget* frame, const char* buttonName);
  // The shift state holds exactly Ctrl: no Shift, no Alt, no mouse button.
  static bool OnlyCtrl(Qt::KeyboardModifiers shift);

 private:
  // Gives the keys to the frame just shown (see the .cpp).
  void FocusShownFrame(TBaseFrame* frame);
  // ReportType := the kind of the entry at HistPos when that entry is the report frame's.
  void RestoreReportType();

  int shownHistPos_ = -1;  // HistPos of the frame shown
};

}  // namespace kelpo
