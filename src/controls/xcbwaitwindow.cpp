/*
 * Shows the wait picture in an override-redirect window on an X connection of its own. Each frame
 * is converted once to the server's 32-bit pixel layout, so a redraw only sends stored bytes. Open
 * runs setUp, draws the chosen frame and dispatches once so that the requests are flushed. After
 * that the owner watches Fd() and calls Dispatch, which repaints on exposure, raises the window
 * when it is covered and turns Esc into a break-off request. Keyboard and pointer grabs hold the
 * user's input while the window stands.
 */
#include "controls/xcbwaitwindow.h"

#include <xcb/xcb.h>

#include <QtGlobal>

#include "platform/db/breakoff.h"
#include <bit>
#include <cstdlib>

namespace kelpo {
namespace {

// Counts number down while walking the roots: 0 gives the first screen, and a number past the last
// gives nullptr.
const xcb_screen_t* screenOf(const xcb_setup_t* setup, int number) {
  for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it), --number)
    if (number == 0) return it.data;
  return nullptr;
}

// Only depths equal to the root depth are searched, since the root visual must be among them.
const xcb_visualtype_t* rootVisual(const xcb_screen_t* screen) {
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    if (d.data->depth != screen->root_depth) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual) return v.data;
  }
  return nullptr;
}

// A depth with no pixmap format gives 0, which setUp rejects as not 32.
int bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) return f.data->bits_per_pixel;
  return 0;
}

// Places an 8-bit channel value into a visual's channel mask.
std::uint32_t channel(int value, std::uint32_t mask) {
  // The channel width sets the scaling and the lowest set bit sets the position. For a 10-bit mask
  // 0x3ff00000, value 255 becomes 0x3fc and is shifted left by 20.
  const int bits = std::popcount(mask);
  const int shift = std::countr_zero(mask);
  const std::uint32_t scaled = bits >= 8 ? std::uint32_t(value) << (bits - 8) : std::uint32_t(value) >> (8 - bits);
  return (scaled << shift) & mask;
}

// Each pixel becomes four bytes in the server's image byte order. For p = 0x00112233 the output is
// 33 22 11 00, or 00 11 22 33 when msbFirst.
std::vector<std::uint8_t> toServerPixels(const QImage& source, const xcb_visualtype_t* visual, bool msbFirst) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint8_t> out;
  out.reserve(std::size_t(image.width()) * image.height() * 4);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t p = channel(qRed(line[x]), visual->red_mask) |
                              channel(qGreen(line[x]), visual->green_mask) |
                              channel(qBlue(line[x]), visual->blue_mask);
      for (int b = 0; b < 4; ++b) out.push_back(std::uint8_t(p >> (msbFirst ? 24 - 8 * b : 8 * b)));
    }
  }
  return out;
}

// The key codes that give the Escape key symbol on this display's keyboard.
std::vector<std::uint8_t> escapeKeyCodes(xcb_connection_t* c, const xcb_setup_t* setup) {
  constexpr std::uint32_t kEscape = 0xff1b;
  std::vector<std::uint8_t> codes;
  const int first = setup->min_keycode;
  // min_keycode is at least 8, so count fits the 8-bit request field.
  const int count = setup->max_keycode - first + 1;
  xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, std::uint8_t(first), std::uint8_t(count)), nullptr);
  if (!reply) return codes;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  // The reply holds perCode keysyms for each key code in turn. A count of zero would leave nothing
  // to read, so the loop is skipped.
  const int perCode = reply->keysyms_per_keycode;
  for (int i = 0; i < count && perCode > 0; ++i)
    for (int k = 0; k < perCode; ++k)
      if (syms[i * perCode + k] == kEscape) {
        codes.push_back(std::uint8_t(first + i));
        // One match is enough; further levels of the same key would only push its code again.
        break;
      }
  // xcb replies are malloc'ed and freed by the caller.
  std::free(reply);
  return codes;
}

}  // namespace

std::unique_ptr<XcbWaitWindow> XcbWaitWindow::Open(const QByteArray& display, const QRect& rect,
                                                   const std::vector<QImage>& images, int index) {
  std::unique_ptr<XcbWaitWindow> w(new XcbWaitWindow);
  // On failure the half-built object is destroyed, and the destructor copes with a connection that
  // has no window yet.
  if (!w->setUp(display, rect, images)) return nullptr;
  w->Draw(index);
  // Flushes the create, map, draw and grab requests so the window appears now.
  w->Dispatch();
  return w;
}

bool XcbWaitWindow::setUp(const QByteArray& display, const QRect& rect, const std::vector<QImage>& images) {
  int screenNumber = 0;
  // xcb_connect returns an error connection instead of null, so the error check follows and the
  // destructor still disconnects it.
  c_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
  if (xcb_connection_has_error(c_)) return false;
  const xcb_setup_t* setup = xcb_get_setup(c_);
  const xcb_screen_t* screen = screenOf(setup, screenNumber);
  if (!screen) return false;
  const xcb_visualtype_t* visual = rootVisual(screen);
  // Only a true-colour root visual stored in 32 bits per pixel matches the four bytes
  // toServerPixels writes.
  if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || bitsPerPixel(setup, screen->root_depth) != 32) {
    qWarning("wait window: the display's pixel format is not supported, nothing is drawn");
    return false;
  }
  depth_ = screen->root_depth;
  width_ = rect.width();
  height_ = rect.height();
  const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  for (const QImage& image : images) {
    // Every frame must match the window size exactly; one that differs stops the window from being
    // opened.
    if (image.width() != width_ || image.height() != height_) return false;
    pixels_.push_back(toServerPixels(image, visual, msbFirst));
  }

  window_ = xcb_generate_id(c_);
  // Override-redirect: no window manager frames, moves or focuses it; it gets no input events.
  const std::uint32_t values[] = {screen->white_pixel, 1,
                                  XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_VISIBILITY_CHANGE};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, std::int16_t(rect.x()),
                    std::int16_t(rect.y()), std::uint16_t(width_), std::uint16_t(height_), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  static const char title[] = "Wait";
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof title - 1, title);
  gc_ = xcb_generate_id(c_);
  xcb_create_gc(c_, gc_, window_, 0, nullptr);
  xcb_map_window(c_, window_);
  // While the window stands the keyboard and the mouse are its own: what the user types or
  // clicks meanwhile is dropped here instead of reaching the busy program's windows afterwards,
  // and Esc breaks the long read off. The grabs end with the window. Another program holding a
  // grab (an open menu) simply keeps it.
  escapeCodes_ = escapeKeyCodes(c_, setup);
  // While the grab holds, key presses are reported to window_ and reach Dispatch.
  xcb_grab_keyboard(c_, 0, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  xcb_grab_pointer(c_, 0, window_, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
  return true;
}

XcbWaitWindow::~XcbWaitWindow() {
  // c_ stays null only when the object was never set up.
  if (!c_) return;
  if (!xcb_connection_has_error(c_) && window_) {
    xcb_free_gc(c_, gc_);
    xcb_destroy_window(c_, window_);
    // A round trip: the window is off the screen once this returns, before a message box shows.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  xcb_disconnect(c_);
}

int XcbWaitWindow::Fd() const { return xcb_get_file_descriptor(c_); }

void XcbWaitWindow::Draw(int index) {
  index_ = index;
  // The index is stored even when it is out of range, so a later expose redraws the same choice.
  if (index < 0 || std::size_t(index) >= pixels_.size()) return;
  const auto& data = pixels_[std::size_t(index)];
  xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(width_), std::uint16_t(height_), 0, 0, 0,
                depth_, std::uint32_t(data.size()), data.data());
}

bool XcbWaitWindow::Dispatch() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
    // The top bit only marks events sent by another client, so it is masked off. Errors arrive
    // with type 0 and fall to default.
    switch (event->response_type & 0x7f) {
      case XCB_EXPOSE:
        // count is how many more expose events follow; the whole frame is redrawn once, on the
        // last of them.
        if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) Draw(index_);
        break;
      case XCB_KEY_PRESS: {
        const std::uint8_t code = reinterpret_cast<xcb_key_press_event_t*>(event)->detail;
        for (std::uint8_t escape : escapeCodes_)
          if (code == escape) db::RequestBreakOff();
        break;
      }
      case XCB_VISIBILITY_NOTIFY:
        // Any partial or full obscuring raises the window back above the others.
        if (reinterpret_cast<xcb_visibility_notify_event_t*>(event)->state != XCB_VISIBILITY_UNOBSCURED) {
          const std::uint32_t above = XCB_STACK_MODE_ABOVE;
          xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
        break;
      default:
        break;  // errors of our own requests included: the window simply shows less
    }
    std::free(event);
  }
  xcb_flush(c_);
  return !xcb_connection_has_error(c_);
}

}  // namespace kelpo
