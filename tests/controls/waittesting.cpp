/*
 * Implements the wait-window test helpers: a polling wait, a watchdog thread that aborts a hung
 * run, a private Xvfb server, and an xcb client that lists wait windows and reads screen pixels.
 * XClient connects to the display name Xvfb reports. Each xcb reply is owned by a unique_ptr that
 * releases it with free, as xcb requires.
 */
#include "waittesting.h"

#include <xcb/xcb.h>

#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kelpo::test {
namespace {

struct XcbDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbDeleter>;

}  // namespace

// cond is checked before the clock, so a condition that already holds succeeds even with a zero
// timeout.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

Watchdog::Watchdog(const char* what, std::chrono::seconds limit)
    : thread_([this, what, limit] {
        std::unique_lock lock(mutex_);
        // The predicate wait cannot be ended by a spurious wake-up and cannot miss a notify sent
        // before it started; only done_ disarms it.
        if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
          std::fprintf(stderr, "hang: %s did not finish in %lld s\n", what, static_cast<long long>(limit.count()));
          std::abort();
        }
      }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so the watchdog thread sees it whether it is already waiting or not
    // yet.
    done_ = true;
  }
  cv_.notify_all();
  // Joining keeps the lambda from touching members after they are destroyed.
  thread_.join();
}

XvfbServer::XvfbServer() {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (program.isEmpty()) return;
  // -displayfd 1: the server picks a free display and writes its number to our pipe when ready.
  // -noreset: the server would otherwise reset, refusing connections for a moment, whenever its
  // last client (a wait window) leaves.
  process_.start(program, {"-displayfd", "1", "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
  if (!process_.waitForStarted(5000)) return;
  QByteArray number;
  while (!number.contains('\n') && process_.waitForReadyRead(10000)) number += process_.readAllStandardOutput();
  number = number.trimmed();
  if (!number.isEmpty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  // Kills a server that ignores terminate for five seconds, then waits again to reap it.
  if (!process_.waitForFinished(5000)) process_.kill();
  process_.waitForFinished(2000);
}

XClient::XClient(const QByteArray& display) : c_(xcb_connect(display.constData(), nullptr)) {}

XClient::~XClient() { xcb_disconnect(c_); }

bool XClient::Connected() const { return !xcb_connection_has_error(c_); }

std::vector<QRect> XClient::WaitWindows() const {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  std::vector<QRect> found;
  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, screen->root), nullptr));
  if (!tree) return found;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    XcbReply<xcb_get_window_attributes_reply_t> attr(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr));
    XcbReply<xcb_get_property_reply_t> name(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 16), nullptr));
    XcbReply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr));
    // Only mapped, viewable override-redirect windows count, and windows whose replies failed are
    // skipped. The name is read as a STRING of up to 16 32-bit units.
    if (!attr || !name || !geo || attr->map_state != XCB_MAP_STATE_VIEWABLE || !attr->override_redirect) continue;
    const QByteArray title(static_cast<const char*>(xcb_get_property_value(name.get())),
                           xcb_get_property_value_length(name.get()));
    if (title == "Wait") found.push_back(QRect(geo->x, geo->y, geo->width, geo->height));
  }
  return found;
}

QImage XClient::Pixels(const QRect& r) const {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
      c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, r.x(), r.y(), r.width(), r.height(), ~0u),
      nullptr));
  if (!image) return {};
  // Assumes 4 bytes a pixel, matching the 24-bit screen Xvfb is started with. The copy is needed
  // because the data belongs to the reply freed on return.
  return QImage(xcb_get_image_data(image.get()), r.width(), r.height(), r.width() * 4, QImage::Format_RGB32).copy();
}

}  // namespace kelpo::test
