#include "images/pagepipeline.h"

#include <QEventLoop>
#include <QThread>
#include <algorithm>

#include "images/kelpoimagesframe.h"

namespace kelpo {

TPagePipeline::TPagePipeline(const QStringList& paths, int threads) : paths_(paths) {
  if (threads <= 0) threads = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
  threads = std::min(threads, std::max(1, int(paths_.size())));
  for (int i = 0; i < threads && !paths_.isEmpty(); ++i) workers_.emplace_back([this] { Work(); });
}

TPagePipeline::~TPagePipeline() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void TPagePipeline::Work() {
  for (;;) {
    int i;
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return stop_ || next_ >= Count() || next_ < taken_ + kMaxWaiting; });
      if (stop_ || next_ >= Count()) return;
      i = next_++;
    }
    TPreparedPage page = TKelpoImagesFrame::PreparePage(std::as_const(paths_).at(i));
    {
      std::lock_guard lock(mutex_);
      ready_.emplace(i, std::move(page));
    }
    emit PageReady();
  }
}

TPreparedPage TPagePipeline::Take(int i) {
  for (;;) {
    QEventLoop loop;
    connect(this, &TPagePipeline::PageReady, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    {
      std::lock_guard lock(mutex_);
      const auto it = ready_.find(i);
      if (it != ready_.end()) {
        TPreparedPage page = std::move(it->second);
        ready_.erase(it);
        taken_ = std::max(taken_, i + 1);
        room_.notify_all();
        return page;
      }
    }
    // A page that arrives between the look and exec still quits the loop: the signal is queued.
    loop.exec();
  }
}

}  // namespace kelpo
