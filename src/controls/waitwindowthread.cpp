#include "controls/waitwindowthread.h"

#include <poll.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "controls/waitimages.h"
#include "controls/xcbwaitwindow.h"

namespace kelpo {
namespace {

std::atomic<int> g_live{0};
QByteArray g_displayName;  // user-interface thread only

// Qt's logical coordinates to the screen's pixels: scaled about the screen's origin, which Qt
// keeps unscaled.
QRect toScreenPixels(const QRect& r, const QScreen* screen) {
  if (!screen) return r;
  const qreal f = screen->devicePixelRatio();
  const QPoint origin = screen->geometry().topLeft();
  return QRect(origin + (r.topLeft() - origin) * f, r.size() * f);
}

// One frame's size (100 by 100 without frames), centred on area; "/" truncates toward zero.
QRect windowRect(const QRect& area, const std::vector<QImage>& images) {
  const QSize size = images.empty() ? QSize(100, 100) : images.front().size();
  return QRect(area.x() + area.width() / 2 - size.width() / 2, area.y() + area.height() / 2 - size.height() / 2,
               size.width(), size.height());
}

}  // namespace

std::unique_ptr<TThreadWaitWindow> TThreadWaitWindow::Show(QWidget* owner, int frameDelay, bool visible) {
  QRect area;
  if (owner) {
    const QRect r = owner->isWindow() ? owner->frameGeometry() : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    area = toScreenPixels(r, owner->screen());
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = toScreenPixels(screen->geometry(), screen);
  }
  return std::make_unique<TThreadWaitWindow>(area, frameDelay, WaitImages(), visible, DisplayName());
}

TThreadWaitWindow::TThreadWaitWindow(const QRect& centerOn, int frameDelay, std::vector<QImage> images,
                                     bool visible, std::optional<QByteArray> display)
    : boundRect_(windowRect(centerOn, images)),
      frameDelay_(frameDelay),
      images_(std::move(images)),
      display_(std::move(display)),
      visible_(visible) {
  ++g_live;
  try {
    thread_ = std::thread(&TThreadWaitWindow::Execute, this);
  } catch (...) {
    --g_live;
    throw;
  }
}

TThreadWaitWindow::~TThreadWaitWindow() {
  cancel_ = true;
  wake_.Notify();
  thread_.join();
}

void TThreadWaitWindow::SetVisible(bool visible) {
  {
    std::lock_guard lock(mutex_);
    if (visible == visible_) return;
    if (visible) ++generation_;
    visible_ = visible;
  }
  wake_.Notify();
  if (!visible) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(2), [this] { return !shown_; });
  }
}

void TThreadWaitWindow::SetDisplayName(const QByteArray& name) { g_displayName = name; }

// $DISPLAY is read here, on the user-interface thread, not by the window's thread.
std::optional<QByteArray> TThreadWaitWindow::DisplayName() {
  if (!g_displayName.isNull()) return g_displayName.isEmpty() ? qgetenv("DISPLAY") : g_displayName;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return qgetenv("DISPLAY");
  return std::nullopt;
}

int TThreadWaitWindow::LiveCount() { return g_live; }

// The thread's body. The cancel flag is looked at before every phase and every sleep; whatever
// the user-interface thread changes, it then wakes the thread, and the wake-up stays set until the
// thread has seen it.
void TThreadWaitWindow::Execute() {
  try {
    while (!cancel_) {
      while (!cancel_ && !visible_) sleep(std::nullopt);
      if (cancel_) break;
      const unsigned generation = generation_;
      if (delayPhase(generation)) shownPhase(generation);
    }
  } catch (const std::exception& e) {
    qWarning("wait window: %s", e.what());
  }
  leaveShown();
  --g_live;
}

bool TThreadWaitWindow::wanted(unsigned generation) const {
  return !cancel_ && visible_ && generation_ == generation;
}

bool TThreadWaitWindow::delayPhase(unsigned generation) {
  const auto showAt = Clock::now() + std::chrono::milliseconds(kShowDelay);
  while (wanted(generation) && Clock::now() < showAt) sleep(showAt);
  return wanted(generation);
}

void TThreadWaitWindow::shownPhase(unsigned generation) {
  if (!enterShown(generation)) return;
  if (display_ && !cancel_) window_ = XcbWaitWindow::Open(*display_, boundRect_, images_, curIndex_);
  const auto period = std::chrono::milliseconds(frameDelay_);
  std::optional<Clock::time_point> tick;
  if (!images_.empty() && frameDelay_ > 0) tick = Clock::now() + period;
  while (wanted(generation)) {
    if (window_ && !window_->Dispatch()) window_.reset();  // the display went away: go on unseen
    const auto now = Clock::now();
    if (tick && now >= *tick) {
      curIndex_ = (curIndex_ + 1) % int(images_.size());
      if (window_) window_->Draw(curIndex_);
      *tick += period;
      if (*tick <= now) *tick = now + period;  // fell behind: do not hurry to catch up
      continue;
    }
    sleep(tick);
  }
  leaveShown();
}

// Decided under the lock that SetVisible takes: either SetVisible(false) comes first and the
// window is not shown, or it comes after and waits until the window is gone again.
bool TThreadWaitWindow::enterShown(unsigned generation) {
  std::lock_guard lock(mutex_);
  if (!wanted(generation)) return false;
  shown_ = true;
  return true;
}

void TThreadWaitWindow::leaveShown() {
  window_.reset();
  {
    std::lock_guard lock(mutex_);
    shown_ = false;
  }
  changed_.notify_all();
}

void TThreadWaitWindow::sleep(std::optional<Clock::time_point> until) {
  pollfd fds[2] = {{wake_.Fd(), POLLIN, 0}, {window_ ? window_->Fd() : -1, POLLIN, 0}};
  int timeout = -1;
  if (until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
    timeout = int(std::max<decltype(left)>(0, left));
  }
  poll(fds, 2, timeout);  // an fd of -1 is skipped; EINTR just means another look
  wake_.Clear();
}

}  // namespace kelpo
