#include "frames/keypreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QWidget>

namespace kelpo {

KeyPreview::KeyPreview(QWidget* window, Handler handler) : QObject(window), window_(window), handler_(std::move(handler)) {
  qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() { qApp->removeEventFilter(this); }

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::ShortcutOverride || type == QEvent::KeyRelease) {
    if (running_ == 0) handled_ = nullptr;
    return false;
  }
  if (type != QEvent::KeyPress || !window_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != window_) return false;
  // An unaccepted key climbs from the focused control to its parents; each step passes this
  // filter again. Only the first step, at the focused control, counts. A modal box opened by
  // the handler may have moved the focus to a parent by the time the key gets there.
  if (event == handled_ && handledAt_ && handledAt_ != widget && widget->isAncestorOf(handledAt_)) return false;
  QWidget* focus = QApplication::focusWidget();
  const QWidget* first = focus && focus->window() == window_ ? focus : window_.data();
  if (widget != first) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  handled_ = event;
  handledAt_ = widget;
  ++running_;
  const auto done = qScopeGuard([this] { --running_; });
  return handler_(watched, key->key(), key->modifiers());
}

}  // namespace kelpo
