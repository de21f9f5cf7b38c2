#pragma once
// The wait window as the program's windows use it: a long operation calls Start before its work
// and Stop after it, normally or by an exception (WaitGuard does both). Calls nest; the outermost
// Start starts the window's thread, which shows an animation over CenterForm once the work has
// lasted 200 ms, and the Stop that ends the outermost level removes it at once. While a message
// box of the dialog service is up the window steps aside and comes back after it.
//
// User-interface thread only.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace kelpo {

class TThreadWaitWindow;

class TWaitSplash : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultDelay = 200;

  explicit TWaitSplash(QObject* owner = nullptr);
  ~TWaitSplash() override;  // removes the window as StopAll does

  void Start();
  // A Stop without a pending Start does nothing: the level never drops below 0, so a caller
  // that stops early before a message box keeps its final Stop.
  void Stop();
  void StopAll();

  // Animation frame period in ms (default 200); 0 or less keeps the first frame. Read at Start.
  int Delay() const { return FDelay; }
  void SetDelay(int delay) { FDelay = delay; }
  // The window the animation is centred on (its geometry is read at Start); null: the primary screen.
  QWidget* CenterForm() const { return FCenterForm; }
  void SetCenterForm(QWidget* form) { FCenterForm = form; }

  int Count() const { return FCount; }  // Start calls not yet matched by Stop
  // The window is on screen (or would be, when there is no display to draw on).
  bool IsShown() const;
  const TThreadWaitWindow* Splash() const { return FSplash.get(); }  // the running thread, or null

 private:
  void modalOpening();
  void modalClosed();

  std::unique_ptr<TThreadWaitWindow> FSplash;
  int FCount = 0;
  int FDelay = kDefaultDelay;
  QPointer<QWidget> FCenterForm;
  int modalDepth_ = 0;  // message boxes up
  int listenerId_ = 0;
};

}  // namespace kelpo
