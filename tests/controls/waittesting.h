#pragma once
// Helpers of the wait-window tests.
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace kelpo::test {

// Polls cond (every millisecond) until it holds or the timeout passes; no event processing.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Ends the process with a message when it is not disarmed (destroyed) in time: a hang then
// fails the test run at once instead of waiting for the runner's time-out.
class Watchdog {
 public:
  Watchdog(const char* what, std::chrono::seconds limit);
  ~Watchdog();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// A private X server (Xvfb) on a display number of its own choosing.
class XvfbServer {
 public:
  XvfbServer();  // check Running(): false when Xvfb is not installed or did not start
  ~XvfbServer();
  bool Running() const { return !display_.isEmpty(); }
  QByteArray Display() const { return display_; }  // ":N"

 private:
  QProcess process_;
  QByteArray display_;
};

// Another client of that server, looking at what the wait window put there.
class XClient {
 public:
  explicit XClient(const QByteArray& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool Connected() const;
  // The mapped override-redirect windows named "Wait", in screen coordinates.
  std::vector<QRect> WaitWindows() const;
  // What the screen shows in r (24-bit screen: 32 bits a pixel), Format_RGB32.
  QImage Pixels(const QRect& r) const;

 private:
  xcb_connection_t* c_;
};

}  // namespace kelpo::test
