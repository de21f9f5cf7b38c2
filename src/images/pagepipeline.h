#pragma once
// Files read and measured for storing (TKelpoImagesFrame::PreparePage) on worker threads
// while the user-interface thread stores the ones before them: pages are taken in order, and
// at most kMaxWaiting of them are prepared or being prepared ahead of the one taken last.
#include <QObject>
#include <QStringList>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "images/preparedpage.h"

namespace kelpo {

class TPagePipeline : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxWaiting = 16;

  // Starts preparing paths at once; threads 0 takes the machine's cores less one (1 to 4).
  explicit TPagePipeline(const QStringList& paths, int threads = 0);
  ~TPagePipeline() override;  // stops the workers after their current file

  int Count() const { return int(paths_.size()); }
  // The page of paths[i], i counting up from 0; waits with this thread's events going.
  TPreparedPage Take(int i);

 signals:
  void PageReady();  // from a worker thread

 private:
  void Work();

  const QStringList paths_;  // read by every worker: never detached
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::map<int, TPreparedPage> ready_;
  int next_ = 0;   // the next index a worker starts
  int taken_ = 0;  // pages taken so far
  bool stop_ = false;
};

}  // namespace kelpo
