// The wait window's thread: animation, frame list and period edge cases, hiding and ending in
// every phase, and, when Xvfb is installed, what really reaches an X display.
#include "controls/waitwindowthread.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <set>

#include "controls/waitimages.h"
#include "platform/db/breakoff.h"
#include "waittesting.h"

namespace kelpo {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

// The window centres on this area, so a 42x44 frame sits at (320 - 21, 240 - 22).
const QRect kArea(0, 0, 640, 480);

// The window is visible from the start; display is passed only by the tests that run on a real X
// server.
std::unique_ptr<TThreadWaitWindow> windowWith(int frameDelay, std::vector<QImage> images = WaitImages(),
                                              std::optional<QByteArray> display = std::nullopt) {
  return std::make_unique<TThreadWaitWindow>(kArea, frameDelay, std::move(images), true, std::move(display));
}

TEST(WaitWindowThread, AnimationRunsThroughSixFramesAndReturnsToTheFirst) {
  auto w = windowWith(40);
  ASSERT_TRUE(WaitUntil([&] { return w->IsShown(); }));
  std::set<int> seen;
  int wraps = 0;
  // The animation starts at frame 0 as soon as the window shows.
  int last = w->CurIndex();
  EXPECT_EQ(last, 0);
  ASSERT_TRUE(WaitUntil([&] {
    const int now = w->CurIndex();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 6);
    seen.insert(now);
    // Counts each step from frame 5 back to 0; two wraps guarantee that a full cycle was watched.
    if (now != last && last == 5 && now == 0) ++wraps;
    last = now;
    return wraps >= 2;
  }, 10s));
  EXPECT_EQ(seen.size(), 6u);
}

TEST(WaitWindowThread, NoAnimationWithoutFramesOrWithoutAPeriod) {
  struct Case {
    const char* name;
    int frameDelay;
    bool frames;
    QSize size;
  } cases[] = {{"no frames", 10, false, {100, 100}}, {"period 0", 0, true, {42, 44}}, {"period -5", -5, true, {42, 44}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = windowWith(c.frameDelay, c.frames ? WaitImages() : std::vector<QImage>());
    // For 42x44 this gives (299, 218, 42, 44), centred in 640x480.
    EXPECT_EQ(w->BoundRect(), QRect(QPoint(320 - c.size.width() / 2, 240 - c.size.height() / 2), c.size));
    ASSERT_TRUE(WaitUntil([&] { return w->IsShown(); }));
    // If the 10 ms animation ran, 150 ms would pass several periods, so an index still at 0 shows
    // that it does not.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(w->CurIndex(), 0);
  }
}

TEST(WaitWindowThread, HidingIsDoneWhenSetVisibleReturnsAndShowingWaitsTheDelayAgain) {
  auto w = windowWith(20);
  ASSERT_TRUE(WaitUntil([&] { return w->IsShown(); }));
  w->SetVisible(false);
  // Hiding takes effect by the time SetVisible(false) returns, with no waiting.
  EXPECT_FALSE(w->IsShown());
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(w->IsShown());
  const auto back = std::chrono::steady_clock::now();
  w->SetVisible(true);
  ASSERT_TRUE(WaitUntil([&] { return w->IsShown(); }));
  // Showing again waits the full 200 ms delay, counted from SetVisible(true).
  EXPECT_GE(std::chrono::steady_clock::now() - back, 200ms);
}

TEST(WaitWindowThread, HiddenAndShownAgainDuringTheDelayStartsTheDelayAnew) {
  for (int i = 0; i < 5; ++i) {
    auto w = windowWith(20);
    // Hides and reshows within the first delay, then checks that the delay restarted from the
    // second call.
    std::this_thread::sleep_for(150ms);
    w->SetVisible(false);
    w->SetVisible(true);
    const auto again = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return w->IsShown(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - again, 200ms);
  }
}

TEST(WaitWindowThread, EndsPromptlyInEveryPhase) {
  test::Watchdog watchdog("ending the wait window thread", 60s);
  // Destroys the window before, around and after the 200 ms show delay, both visible and hidden;
  // LiveCount at zero right after reset shows the thread has ended.
  for (auto after : {0ms, 1ms, 100ms, 199ms, 201ms, 400ms}) {
    SCOPED_TRACE(after.count());
    for (bool visible : {true, false}) {
      auto w = std::make_unique<TThreadWaitWindow>(kArea, 10, WaitImages(), visible, std::nullopt);
      std::this_thread::sleep_for(after);
      w.reset();
      EXPECT_EQ(TThreadWaitWindow::LiveCount(), 0);
    }
  }
}

// ---- on a real X display ----

// Index of the wait frame the screen shows there, -1 for none.
int frameOnScreen(const test::XClient& x, const QRect& r) {
  const QImage shown = x.Pixels(r);
  // A failed image read yields a null image of a different size, which counts as no frame.
  if (shown.size() != r.size()) return -1;
  auto same = [&](const QImage& frame) {
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x)
        if ((shown.pixel(x, y) & 0xffffff) != (frame.pixel(x, y) & 0xffffff)) return false;
    return true;
  };
  for (std::size_t i = 0; i < WaitImages().size(); ++i)
    if (same(WaitImages()[i])) return int(i);
  return -1;
}

TEST(WaitWindowThreadOnX, DrawsTheAnimationCentredAndRemovesItWhenEnded) {
  test::XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed: nothing to draw on";
  test::XClient x(server.Display());
  ASSERT_TRUE(x.Connected());

  auto w = windowWith(40, WaitImages(), server.Display());
  ASSERT_TRUE(WaitUntil([&] { return w->IsShown(); }));
  const QRect expected(320 - 21, 240 - 22, 42, 44);
  // Exactly one wait window, centred on kArea, must reach the server.
  ASSERT_TRUE(WaitUntil([&] { return x.WaitWindows() == std::vector<QRect>{expected}; }));
  std::set<int> frames;
  ASSERT_TRUE(WaitUntil([&] {
    const int f = frameOnScreen(x, expected);
    if (f >= 0) frames.insert(f);
    // Passes once every frame has been read off the screen, so the window really repaints.
    return frames.size() == WaitImages().size();
  }, 10s)) << "frames seen: " << frames.size();

  w->SetVisible(false);
  // Checked without waiting: the window is off the server by the time SetVisible(false) returns.
  EXPECT_TRUE(x.WaitWindows().empty()) << "still on screen after SetVisible(false)";
  w->SetVisible(true);
  ASSERT_TRUE(WaitUntil([&] { return x.WaitWindows().size() == 1; }));

  w.reset();
  EXPECT_TRUE(WaitUntil([&] { return x.WaitWindows().empty(); }));
}

TEST(WaitWindowThreadOnX, ManyShortWaitsLeaveNoWindow) {
  test::XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed: nothing to draw on";
  test::Watchdog watchdog("short waits on X", 120s);
  // Each window is destroyed at the end of its pass, from 0 ms to just past the 200 ms delay, so
  // destruction meets the window before, during and after mapping.
  for (auto after : {0ms, 1ms, 150ms, 199ms, 200ms, 201ms, 210ms, 250ms}) {
    for (int i = 0; i < 3; ++i) {
      auto w = windowWith(10, WaitImages(), server.Display());
      std::this_thread::sleep_for(after);
    }
  }
  EXPECT_EQ(TThreadWaitWindow::LiveCount(), 0);
  test::XClient x(server.Display());
  ASSERT_TRUE(x.Connected());
  // A fresh client confirms that none of the 24 windows is left mapped.
  EXPECT_TRUE(x.WaitWindows().empty());
}

// A window of another client (standing in for the busy program's own) that notes the clicks and
// keys it is given.
class InputWindow {
 public:
  explicit InputWindow(const QByteArray& display) : c_(xcb_connect(display.constData(), nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS};
    // Override-redirect (the 1 in values) takes this window past any window manager, and it asks
    // only for button and key presses; values follow the bit order of the mask.
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 640, 480, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    xcb_map_window(c_, window_);
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    // This round trip makes sure the window is mapped and focused before the test continues.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  ~InputWindow() { xcb_disconnect(c_); }
  // Input events that reached the window so far.
  int Received() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      // Masks off the top bit, which flags an event sent by another client, before comparing the
      // type.
      const int type = e->response_type & 0x7f;
      if (type == XCB_BUTTON_PRESS || type == XCB_KEY_PRESS) ++received_;
      std::free(e);
    }
    return received_;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  int received_ = 0;
};

// xdotool's input goes through the X server as a user's does.
void UserInput(const QByteArray& display, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
  p.setProcessEnvironment(env);
  p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
  ASSERT_TRUE(p.waitForFinished(10000));
}

// While the wait window stands, clicks and keys meant for the program's window are dropped (the
// busy program would otherwise get them afterwards, on whatever row is then under the pointer),
// and Esc asks to break the long read off. Once the window is gone, input reaches the program
// again.
TEST(WaitWindowThreadOnX, InputGivenWhileTheWindowStandsIsDroppedAndEscBreaksOff) {
  test::XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed: nothing to draw on";
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  InputWindow program(server.Display());
  // Drops any request left from earlier tests, so the one taken below can only come from Esc.
  db::ClearBreakOff();

  auto w = windowWith(40, WaitImages(), server.Display());
  test::XClient x(server.Display());
  ASSERT_TRUE(WaitUntil([&] { return x.WaitWindows().size() == 1; }));
  UserInput(server.Display(), {"mousemove", "20", "20", "click", "1", "type", "abc"});
  UserInput(server.Display(), {"key", "Escape"});
  EXPECT_TRUE(WaitUntil([] { return db::TakeBreakOff(); }, 5s)) << "Esc did not ask to break off";
  // Gives the server time to deliver anything meant for the program's window before the count.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(program.Received(), 0) << "input given during the wait reached the program";

  w.reset();
  ASSERT_TRUE(WaitUntil([&] { return x.WaitWindows().empty(); }));
  UserInput(server.Display(), {"mousemove", "20", "20", "click", "1"});
  EXPECT_TRUE(WaitUntil([&] { return program.Received() > 0; }, 5s)) << "a click after the wait was lost";
  // The Esc request was taken above and no new one followed, so none is left.
  EXPECT_FALSE(db::TakeBreakOff());
}

}  // namespace
}  // namespace kelpo
