#pragma once
// The main window's key preview: every key pressed anywhere in the window is shown to a
// handler before the focused control gets it. A key the handler consumes (it returns true)
// never reaches the focused control.
// Each press reaches the handler once, also when the handler opens a modal box that moves
// the focus.
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class QKeyEvent;

namespace kelpo {

class KeyPreview : public QObject {
  Q_OBJECT
 public:
  // Returns true to consume the key: the focused control then never sees it.
  using Handler = std::function<bool(QObject* sender, int key, Qt::KeyboardModifiers shift)>;
  KeyPreview(QWidget* window, Handler handler);
  ~KeyPreview() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  Handler handler_;
  // The press the handler has seen while it still climbs towards the window; forgotten when
  // the next key begins (Qt sends a shortcut override before every press) or is released.
  const QEvent* handled_ = nullptr;
  QPointer<QWidget> handledAt_;  // where it was handed over: it climbs to this one's parents
  int running_ = 0;  // the handler is running (a modal box it opened gets keys of its own)
};

}  // namespace kelpo
