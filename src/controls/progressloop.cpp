/*
 * Holds a nested event loop on the interface thread while an application-wide event filter eats
 * user input. Only Esc and the progress panel's cancel button get through, and both end in Cancel.
 * Exec installs the filter and runs until Quit. RunWithProgress drives it from a worker thread
 * whose progress reports and end arrive as queued calls inside that loop.
 */
#include "controls/progressloop.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <exception>
#include <thread>

#include "controls/appsplash.h"

namespace kelpo {

namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

}  // namespace

TProgressLoop::TProgressLoop(std::function<void()> onCancel, QObject* parent)
    : QObject(parent), onCancel_(std::move(onCancel)) {}

TProgressLoop::~TProgressLoop() = default;

void TProgressLoop::Cancel() {
  // cancelAsked_ is never reset, so later Esc presses or clicks do not call onCancel_ again.
  if (cancelAsked_) return;
  cancelAsked_ = true;
  if (onPanel_) AppSplash().CancelButton()->setEnabled(false);
  if (onCancel_) onCancel_();
}

void TProgressLoop::Exec() {
  // A Quit made before Exec is remembered, and Exec then returns without running a loop.
  if (quit_) return;
  if (onPanel_) AppSplash().SetCancelHandler([this] { Cancel(); });
  qApp->installEventFilter(this);
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  // loop_ is cleared before the filter is removed, so a later Quit only sets quit_.
  loop_ = nullptr;
  qApp->removeEventFilter(this);
  if (onPanel_) AppSplash().SetCancelHandler(nullptr);
}

void TProgressLoop::Quit() {
  quit_ = true;
  if (loop_) loop_->quit();
}

bool TProgressLoop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Non-input events, and input sent to objects that are not widgets, pass on untouched.
  if (!IsInput(type) || !watched->isWidgetType()) return false;
  if (type == QEvent::ShortcutOverride) {
    // Taken by the focused widget, the key comes on as a key press (dropped below, or Esc):
    // no shortcut of the screen acts meanwhile, and none takes Esc for itself.
    event->accept();
    return true;
  }
  if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Cancel();
    return true;
  }
  // The panel's "Отмена" takes its own clicks.
  if (onPanel_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                   type == QEvent::MouseMove) &&
      watched == AppSplash().CancelButton())
    return false;
  // Any other user input is dropped and not delivered later.
  return true;
}

bool RunWithProgress(const TProgressJob& job, const std::function<void(int)>& onProgress) {
  std::atomic<bool> stop = false;
  TProgressLoop loop([&stop] { stop = true; });
  loop.OfferCancelOnPanel();
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      job(stop, [&loop, &onProgress](int n) {
        // Each report is queued to loop's thread, so onProgress runs on the interface thread, in
        // order and before the Quit that is queued last.
        QMetaObject::invokeMethod(&loop, [&onProgress, n] {
          if (onProgress) onProgress(n);
        }, Qt::QueuedConnection);
      });
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &TProgressLoop::Quit, Qt::QueuedConnection);
  });
  loop.Exec();
  // Ended from outside (the program is ending): the job stops after its item in hand.
  stop = true;
  worker.join();
  // The job's exception crosses threads in failure and is rethrown only after join.
  if (failure) std::rethrow_exception(failure);
  return loop.CancelAsked();
}

}  // namespace kelpo
