// The wait window as callers use it: nesting, the show delay, Stop at any moment, message boxes.
// Without a display the window draws nothing; IsShown() reports whether it would be on screen.
#include "controls/waitsplash.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <random>
#include <stdexcept>

#include "controls/waitguard.h"
#include "controls/waitwindowthread.h"
#include "platform/db/breakoff.h"
#include "platform/ui/dialogservice.h"
#include "support/scripteddialogs.h"
#include "waittesting.h"

namespace kelpo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::WaitUntil;

// Each test leaves no wait-window thread behind.
class WaitSplashTest : public ::testing::Test {
 protected:
  void TearDown() override {
    splash.StopAll();
    EXPECT_EQ(TThreadWaitWindow::LiveCount(), 0);
  }
  bool shownSoon() { return WaitUntil([&] { return splash.IsShown(); }); }

  TWaitSplash splash;
};

TEST_F(WaitSplashTest, ShowsOnlyAfterTheDelayAndStopRemovesAtOnce) {
  const auto start = Clock::now();
  splash.Start();
  // Whenever it is seen on screen, at least the delay has passed since Start.
  bool seen = false;
  while (!seen) {
    seen = splash.IsShown();
    const auto elapsed = Clock::now() - start;
    if (seen) {
      ASSERT_GE(elapsed, 200ms);
    }
    ASSERT_LT(elapsed, 5s) << "never shown";
  }
  splash.Stop();
  EXPECT_FALSE(splash.IsShown());
  EXPECT_EQ(splash.Splash(), nullptr);
  EXPECT_EQ(TThreadWaitWindow::LiveCount(), 0);
}

TEST_F(WaitSplashTest, StopWithinTheDelayShowsNothing) {
  splash.Start();
  std::this_thread::sleep_for(100ms);
  splash.Stop();
  EXPECT_FALSE(splash.IsShown());
  EXPECT_EQ(TThreadWaitWindow::LiveCount(), 0);
}

TEST_F(WaitSplashTest, NestedCallsShowOneWindowUntilTheOutermostStop) {
  splash.Stop();  // without a Start: nothing
  EXPECT_EQ(splash.Count(), 0);
  EXPECT_EQ(splash.Splash(), nullptr);

  splash.Start();
  const TThreadWaitWindow* first = splash.Splash();
  splash.Start();
  EXPECT_EQ(splash.Splash(), first) << "the inner Start starts no second window";
  ASSERT_TRUE(shownSoon());
  splash.Stop();
  EXPECT_EQ(splash.Count(), 1);
  EXPECT_TRUE(splash.IsShown());
  splash.Stop();
  EXPECT_EQ(splash.Count(), 0);
  EXPECT_FALSE(splash.IsShown());
  EXPECT_EQ(TThreadWaitWindow::LiveCount(), 0);
  splash.Stop();
  EXPECT_EQ(splash.Count(), 0);

  splash.Start();  // the level starts again from 0
  EXPECT_EQ(splash.Count(), 1);
  EXPECT_NE(splash.Splash(), nullptr);
}

// Esc under the wait window asks the work under it to break off; a request left over from an
// earlier wait window is dropped when the next one starts, and an inner Start keeps it.
TEST_F(WaitSplashTest, ABreakOffRequestLastsUntilTheNextWaitWindow) {
  db::RequestBreakOff();
  splash.Start();
  EXPECT_FALSE(db::TakeBreakOff());
  db::RequestBreakOff();
  splash.Start();
  splash.Stop();
  EXPECT_TRUE(db::TakeBreakOff());
  splash.Stop();
}

TEST_F(WaitSplashTest, StopAllEndsEveryLevel) {
  for (int i = 0; i < 3; ++i) splash.Start();
  ASSERT_TRUE(shownSoon());
  splash.StopAll();
  EXPECT_EQ(splash.Count(), 0);
  EXPECT_FALSE(splash.IsShown());
  EXPECT_EQ(TThreadWaitWindow::LiveCount(), 0);
}

// Stop may come at any moment, also before the window's thread has set itself up.
TEST_F(WaitSplashTest, ThousandStartStopPairsEndWithNoHangAndNoWindow) {
  test::Watchdog watchdog("1000 Start/Stop pairs", 120s);
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> gap(0, 3000);  // microseconds
  std::uniform_int_distribution<int> depth(1, 3);
  for (int i = 0; i < 1000; ++i) {
    const int levels = depth(random);
    for (int k = 0; k < levels; ++k) splash.Start();
    if (int us = gap(random); us > 1500) std::this_thread::sleep_for(std::chrono::microseconds(us - 1500));
    for (int k = 0; k < levels; ++k) splash.Stop();
    ASSERT_EQ(splash.Splash(), nullptr);
  }
  EXPECT_EQ(splash.Count(), 0);
  EXPECT_FALSE(splash.IsShown());
  EXPECT_EQ(TThreadWaitWindow::LiveCount(), 0);
}

TEST_F(WaitSplashTest, GuardStopsAlsoWhenTheWorkThrows) {
  {
    WaitGuard guard(splash);
    EXPECT_EQ(splash.Count(), 1);
  }
  EXPECT_EQ(splash.Count(), 0);
  EXPECT_EQ(splash.Splash(), nullptr);

  try {
    WaitGuard guard(splash);
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(splash.Count(), 0);
  EXPECT_EQ(splash.Splash(), nullptr);

  // A caller that stops before its error box keeps the guard: the level does not go below 0.
  {
    WaitGuard guard(splash);
    splash.Stop();
    ShowError(QStringLiteral("Ошибка"));
  }
  EXPECT_EQ(splash.Count(), 0);
  splash.Start();
  EXPECT_EQ(splash.Count(), 1);
}

TEST_F(WaitSplashTest, CentresOnItsFormOrOnThePrimaryScreen) {
  splash.Start();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(splash.Splash()->BoundRect(),
            QRect(screen.x() + screen.width() / 2 - 21, screen.y() + screen.height() / 2 - 22, 42, 44));
  splash.Stop();

  QWidget form;
  form.setGeometry(101, 57, 301, 203);
  splash.SetCenterForm(&form);
  splash.Start();
  EXPECT_EQ(splash.Splash()->BoundRect(), QRect(101 + 150 - 21, 57 + 101 - 22, 42, 44));
  splash.Stop();
}

// A dialog service that runs a probe while its box is "up".
class ProbeDialogs : public DialogService {
 public:
  explicit ProbeDialogs(std::function<void()> during) : during_(std::move(during)) { SetDialogService(this); }
  ~ProbeDialogs() override { SetDialogService(&test::TestDialogs()); }
  int show(const QString&, MsgType, int buttons, const QString&) override {
    during_();
    return mbOK;
  }

 private:
  std::function<void()> during_;
};

// Samples IsShown for longer than the show delay: it must stay false the whole time.
void expectHiddenFor(const TWaitSplash& splash, std::chrono::milliseconds span) {
  const auto end = Clock::now() + span;
  while (Clock::now() < end) {
    ASSERT_FALSE(splash.IsShown());
    std::this_thread::sleep_for(2ms);
  }
}

TEST_F(WaitSplashTest, StepsAsideWhileAMessageBoxIsUpAtAnyLevel) {
  struct Case {
    const char* name;
    int levels;
    bool waitUntilShown;  // else the box comes during the delay
  } cases[] = {{"shown, one level", 1, true}, {"shown, three levels", 3, true}, {"during the delay", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k = 0; k < c.levels; ++k) splash.Start();
    if (c.waitUntilShown) {
      ASSERT_TRUE(shownSoon());
    }
    {
      ProbeDialogs dialogs([&] {
        EXPECT_FALSE(splash.IsShown()) << "still on screen when the box appears";
        expectHiddenFor(splash, 350ms);
      });
      ShowWarning(QStringLiteral("Внимание"));
    }
    EXPECT_EQ(splash.Count(), c.levels);
    EXPECT_TRUE(shownSoon()) << "not back after the box";
    splash.StopAll();
  }
}

TEST_F(WaitSplashTest, StartedDuringAMessageBoxShowsOnlyAfterIt) {
  {
    ProbeDialogs outer([&] {
      splash.Start();
      expectHiddenFor(splash, 350ms);
      ProbeDialogs inner([&] { expectHiddenFor(splash, 50ms); });
      ShowInformation(QStringLiteral("вложенное"));  // closing the inner box must not bring it back
      expectHiddenFor(splash, 350ms);
    });
    ShowInformation(QStringLiteral("Готово"));
  }
  EXPECT_TRUE(shownSoon());
}

// The same road on a real X display: the window appears centred on the form while the
// user-interface thread is blocked, leaves the screen for a message box and after Stop.
TEST(WaitSplashOnX, AppearsOverTheFormWhileTheProgramIsBusy) {
  test::XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed: nothing to draw on";
  TThreadWaitWindow::SetDisplayName(server.Display());
  struct Restore {
    ~Restore() { TThreadWaitWindow::SetDisplayName(QByteArray()); }
  } restore;
  test::XClient x(server.Display());
  ASSERT_TRUE(x.Connected());
  QWidget form;
  form.setGeometry(40, 30, 400, 300);
  TWaitSplash splash;
  splash.SetCenterForm(&form);
  const std::vector<QRect> expected{QRect(40 + 200 - 21, 30 + 150 - 22, 42, 44)};

  splash.Start();  // from here on no event of this thread is processed, as in busy work
  EXPECT_TRUE(WaitUntil([&] { return x.WaitWindows() == expected; }));
  {
    ProbeDialogs dialogs([&] { EXPECT_TRUE(x.WaitWindows().empty()) << "over the message box"; });
    ShowError(QStringLiteral("Ошибка"));
  }
  EXPECT_TRUE(WaitUntil([&] { return x.WaitWindows() == expected; }));
  splash.Stop();
  EXPECT_TRUE(x.WaitWindows().empty());
}

}  // namespace
}  // namespace kelpo
