#pragma once
// Frame switches are always posted, never called: the switch runs after the handler that asked
// for it has returned, and several switches run in the order they were posted.
class QObject;

namespace kelpo {

// The object that receives the switches: the main frame sets itself when it is made and clears
// itself when it goes. A destroyed target reads as none.
void SetFrameSwitchTarget(QObject* target);
QObject* FrameSwitchTarget();

// Posts message 1025 with the frame code and LParam (1: open the form on a new record) to the
// target. Without a target nothing is posted and the result is false.
bool PostFrameSwitch(int code, int lParam = 0);

}  // namespace kelpo
