#pragma once
// The main window's key preview: every key pressed anywhere in the window is shown to a
// handler before the focused control gets it. The key is never consumed.
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class QKeyEvent;

namespace kelpo {

class KeyPreview : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(QObject* sender, int key, Qt::KeyboardModifiers shift)>;
  KeyPreview(QWidget* window, Handler handler);
  ~KeyPreview() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  Handler handler_;
};

}  // namespace kelpo
