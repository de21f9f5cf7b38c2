#pragma once
// The messages posted to the main frame. Each is a Qt event whose type is the message number
// (Qt's user range), so posted messages keep their posting order with every other event.
#include <QEvent>

namespace kelpo {

inline constexpr int kFrameSwitchMessage = 1025;     // WParam frame code, LParam 1: new record
inline constexpr int kRefreshFrameMessage = 1026;    // recount and update the buttons
inline constexpr int kRefreshButtonsMessage = 1028;  // update the buttons

class FrameSwitchEvent : public QEvent {
 public:
  FrameSwitchEvent(int code, int lParam)
      : QEvent(QEvent::Type(kFrameSwitchMessage)), WParam(code), LParam(lParam) {}

  const int WParam;
  const int LParam;
};

}  // namespace kelpo
