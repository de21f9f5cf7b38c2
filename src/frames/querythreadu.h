#pragma once
// The worker of a background query: runs the statement of its data module's Query on a second
// connection at a priority below normal, hands the first row to the frame's WriteThreadResults
// on the user-interface thread and waits until that has run, then disconnects. It deletes
// itself when it ends. An error of any kind is shown on the user-interface thread; nothing is
// handed over.
#include <QPointer>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>

namespace kelpo {

class TBaseFrame;
class TQDM;

class TQueryThread : public QThread {
  Q_OBJECT
 public:
  TQueryThread() = default;

  // BaseFrame := Frame; makes the data module (owned by the frame) when there is none.
  // User-interface thread, before start().
  void Init(TBaseFrame* Frame);

  // The frame is going away (user-interface thread): no hand-over any more, a worker waiting
  // for one goes on, and a running statement is broken off. Then wait() for the worker.
  void Abandon();

  QPointer<TBaseFrame> BaseFrame;  // read on the user-interface thread only
  TQDM* qdm = nullptr;

  // Runs on the worker once the row is read, before the hand-over; tests fail the worker there.
  static std::function<void()> TestHook;

 protected:
  void run() override;

 private:
  // Runs on the user-interface thread; the worker waits for it.
  void HandOver(const QStringList& values);
  // Worker: shows text on the user-interface thread unless the frame has gone.
  void ReportError(const QString& text);

  QSemaphore handedOver_;
  std::atomic<bool> abandoned_{false};
};

}  // namespace kelpo
