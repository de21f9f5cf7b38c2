#include "frames/keypreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kelpo {

KeyPreview::KeyPreview(QWidget* window, Handler handler) : QObject(window), window_(window), handler_(std::move(handler)) {
  qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() { qApp->removeEventFilter(this); }

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !window_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != window_) return false;
  // An unaccepted key climbs from the focused control to its parents; each step passes this
  // filter again. Only the first step, at the focused control, counts.
  QWidget* focus = QApplication::focusWidget();
  const QWidget* first = focus && focus->window() == window_ ? focus : window_.data();
  if (widget != first) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  handler_(watched, key->key(), key->modifiers());
  return false;
}

}  // namespace kelpo
