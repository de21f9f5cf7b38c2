#pragma once
// The wait window on an X display, drawn through an X connection of its own so that it never
// waits for the user-interface thread. Used by the wait window's thread only.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace kelpo {

class XcbWaitWindow {
 public:
  // Connects to display (empty: $DISPLAY) and maps an override-redirect window at rect, above
  // every other window, showing images[index]. The window takes no focus; while it stands it
  // holds the keyboard and the mouse, drops what they give, and asks on Esc to break off the
  // long read running (db::RequestBreakOff).
  // nullptr when the display cannot be reached or has no 32-bit true-colour pixels.
  static std::unique_ptr<XcbWaitWindow> Open(const QByteArray& display, const QRect& rect,
                                             const std::vector<QImage>& images, int index);
  ~XcbWaitWindow();  // destroys the window and closes the connection
  XcbWaitWindow(const XcbWaitWindow&) = delete;
  XcbWaitWindow& operator=(const XcbWaitWindow&) = delete;

  int Fd() const;  // readable when the server has sent something
  // Shows images[index]; nothing when there are no images.
  void Draw(int index);
  // Handles what the server has sent without blocking (repaints exposed parts, raises the window
  // when something covers it, drops input, passes Esc on) and flushes. False once the connection is broken.
  bool Dispatch();

 private:
  XcbWaitWindow() = default;
  bool setUp(const QByteArray& display, const QRect& rect, const std::vector<QImage>& images);

  xcb_connection_t* c_ = nullptr;
  std::uint32_t window_ = 0;
  std::uint32_t gc_ = 0;
  std::uint8_t depth_ = 0;
  int width_ = 0;
  int height_ = 0;
  int index_ = 0;
  std::vector<std::vector<std::uint8_t>> pixels_;
  std::vector<std::uint8_t> escapeCodes_;  // one frame each, in the server's layout
};

}  // namespace kelpo
