#pragma once
// The thread that owns the wait window. It goes through three phases: hidden (the window is not
// wanted), delay (wanted; nothing shows for kShowDelay ms, so short work shows nothing) and shown
// (on screen and animated), and back to hidden when the window is no longer wanted. It draws
// through an X connection of its own, so the animation goes on while the user-interface thread
// is busy; without an X display it draws nothing and keeps the same phases and timing.
//
// Every public member is for the user-interface thread.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "controls/wakesignal.h"

class QWidget;

namespace kelpo {

class XcbWaitWindow;

class TThreadWaitWindow {
 public:
  static constexpr int kShowDelay = 200;  // ms from the start until the window shows

  // Starts a thread whose window is centred on owner (its frame, in screen pixels, read now) or,
  // without an owner, on the primary screen; animated with WaitImages() at frameDelay ms a frame
  // (the first frame stays when frameDelay <= 0). visible false: starts in the hidden phase.
  static std::unique_ptr<TThreadWaitWindow> Show(QWidget* owner, int frameDelay, bool visible = true);

  // centerOn: the rectangle to centre on, in screen pixels. images: the frames, all of one size;
  // none gives a 100 by 100 window that draws nothing. display: the X display, none to draw nothing.
  TThreadWaitWindow(const QRect& centerOn, int frameDelay, std::vector<QImage> images, bool visible,
                    std::optional<QByteArray> display);
  // Ends the thread at any moment, also before it has set itself up, and waits for it: the thread
  // gives up whatever it is waiting for at once. A window not yet on screen never shows.
  ~TThreadWaitWindow();
  TThreadWaitWindow(const TThreadWaitWindow&) = delete;
  TThreadWaitWindow& operator=(const TThreadWaitWindow&) = delete;

  // false: the window is off the screen when this returns (unless the thread has not answered
  // within two seconds); true: it shows again after the delay.
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  // The window is in its shown phase: on screen, or would be if there were a display.
  bool IsShown() const { return shown_; }
  int CurIndex() const { return curIndex_; }
  QRect BoundRect() const { return boundRect_; }

  // The X display that Show's windows draw on. A null name (the default) chooses: $DISPLAY when the
  // program runs on Qt's xcb platform, none otherwise (offscreen). An empty name means $DISPLAY.
  static void SetDisplayName(const QByteArray& name);
  static std::optional<QByteArray> DisplayName();
  // Wait-window threads that have not ended yet.
  static int LiveCount();

 private:
  using Clock = std::chrono::steady_clock;

  void Execute();
  bool wanted(unsigned generation) const;  // visible, not cancelled, not toggled since generation
  bool delayPhase(unsigned generation);    // true when the delay ran out with the window still wanted
  void shownPhase(unsigned generation);
  bool enterShown(unsigned generation);
  void leaveShown();
  void sleep(std::optional<Clock::time_point> until);

  const QRect boundRect_;
  const int frameDelay_;
  const std::vector<QImage> images_;
  const std::optional<QByteArray> display_;

  std::atomic<bool> cancel_{false};
  std::mutex mutex_;                 // guards the writes of visible_, generation_ and shown_
  std::condition_variable changed_;  // shown_ went false
  std::atomic<bool> visible_;
  std::atomic<unsigned> generation_{0};  // counts SetVisible(true): a new delay each time
  std::atomic<bool> shown_{false};
  std::atomic<int> curIndex_{0};
  WakeSignal wake_;
  std::unique_ptr<XcbWaitWindow> window_;  // the thread's own
  std::thread thread_;                     // last: starts once everything above exists
};

}  // namespace kelpo
