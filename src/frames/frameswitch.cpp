/*
 * Keeps the switch target in a function-local QPointer, which reads null once that object is
 * destroyed, and posts switch events to it.
 */
#include "frames/frameswitch.h"

#include <QCoreApplication>
#include <QPointer>

#include "frames/frameevents.h"

namespace kelpo {
namespace {

QPointer<QObject>& target() {
  static QPointer<QObject> object;
  return object;
}

}  // namespace

void SetFrameSwitchTarget(QObject* object) { target() = object; }

QObject* FrameSwitchTarget() { return target().data(); }

bool PostFrameSwitch(int code, int lParam) {
  QObject* object = FrameSwitchTarget();
  if (!object) return false;
  // The event queue takes ownership of the event.
  QCoreApplication::postEvent(object, new FrameSwitchEvent(code, lParam));
  return true;
}

}  // namespace kelpo
