#pragma once
// The interface thread's side of work that runs on other threads and can be stopped: the
// window goes on painting and answering while the work's results arrive as queued signals,
// and user input is dropped (never replayed later), except Esc and the progress panel's
// "Отмена", which ask the work to stop. A key or click given meanwhile therefore never lands
// on whatever the screen shows after the work. User-interface thread only.
#include <QObject>
#include <atomic>
#include <functional>

class QEventLoop;

namespace kelpo {

class TProgressLoop : public QObject {
  Q_OBJECT
 public:
  // onCancel runs on this thread when the user asks to stop, once per Exec.
  explicit TProgressLoop(std::function<void()> onCancel, QObject* parent = nullptr);
  ~TProgressLoop() override;

  // Shows "Отмена" on the progress panel (AppSplash) while Exec runs; the caller opens and
  // closes the panel.
  void OfferCancelOnPanel() { onPanel_ = true; }
  // Runs events until Quit; returns at once when Quit came before.
  void Exec();
  void Quit();
  bool CancelAsked() const { return cancelAsked_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Cancel();

  std::function<void()> onCancel_;
  QEventLoop* loop_ = nullptr;
  bool quit_ = false;
  bool cancelAsked_ = false;
  bool onPanel_ = false;
};

// Runs job on a worker thread under a TProgressLoop with "Отмена" on the progress panel (the
// caller opens and closes the panel). The job reports its progress through its second
// argument, which reaches onProgress on this thread, and looks at stop, which Esc and
// "Отмена" set, between its items. Returns when the job has ended (true when it was asked to
// stop); an exception thrown by the job is thrown again here. The job must not touch widgets.
using TProgressJob = std::function<void(const std::atomic<bool>& stop, const std::function<void(int)>& progress)>;
bool RunWithProgress(const TProgressJob& job, const std::function<void(int)>& onProgress);

}  // namespace kelpo
