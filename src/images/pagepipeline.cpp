/*
 * Runs worker threads that prepare pages ahead of one consumer. A worker picks the next index from
 * paths_, estimates its cost outside the lock, waits until its turn and the budget admit it, calls
 * PreparePage, and parks the result in ready_. The consumer calls Take for each index in turn and
 * then Done to release that page's reservation. All shared state sits under one mutex with one
 * condition variable, notified on every change, so each waiter rechecks its own condition. Finish
 * lets the workers end once every path is picked; Stop ends them sooner.
 */
#include "images/pagepipeline.h"

#include <QFileInfo>
#include <QFile>
#include <QThread>
#include <algorithm>

#include "common/filetypes.h"
#include "common/regularfile.h"
#include "images/kelpoimagesframe.h"
#include "platform/imaging/thumbnails.h"

namespace kelpo {

qint64 TPagePipeline::EstimatePrepareCost(const QString& path) {
  QFile file(path);
  const int fType = FileTypeByExt(QFileInfo(path).suffix());
  // A file that cannot be opened now costs nothing to prepare: it is skipped. Only regular
  // files are opened here (a pipe would wait); the rest is PreparePage's to name.
  if (!NotRegularFileReason(path).isEmpty() || !file.open(QIODevice::ReadOnly)) return 0;
  return ThumbnailMemoryBound(file, fType);
}

TPagePipeline::TPagePipeline(int threads, qint64 budget, CostEstimate estimate)
    : budget_(budget), estimate_(std::move(estimate)) {
  // For example, 8 cores give 7, which is clamped to 4 workers; 1 core gives 0, which is raised to
  // 1.
  if (threads <= 0) threads = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

TPagePipeline::~TPagePipeline() {
  Stop();
  for (std::thread& t : workers_) t.join();
}

int TPagePipeline::Append(const QString& path) {
  std::lock_guard lock(mutex_);
  paths_ << path;
  changed_.notify_all();
  return int(paths_.size()) - 1;
}

void TPagePipeline::Finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void TPagePipeline::Stop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

bool TPagePipeline::CanStart(int i, qint64 cost) const {
  if (i != admitted_) return false;
  // The page the consumer waits for (or takes next) starts even alone over the budget.
  return i == taken_ || reservedTotal_ + cost <= budget_;
}

void TPagePipeline::Work() {
  for (;;) {
    int i;
    QString path;
    {
      std::unique_lock lock(mutex_);
      // A worker picks an index only within kMaxWaiting of the consumer: with taken_ 3 and
      // kMaxWaiting 16, indices up to 18 may be picked.
      changed_.wait(lock, [this] { return stop_ || (next_ < paths_.size() && next_ < taken_ + kMaxWaiting) ||
                                          (finished_ && next_ >= paths_.size()); });
      if (stop_ || next_ >= paths_.size()) return;
      i = next_++;
      path = paths_.at(i);
    }
    // Taken outside the lock because the estimate opens and reads the file, and other workers must
    // not wait on that.
    const qint64 cost = estimate_(path);
    {
      std::unique_lock lock(mutex_);
      // Workers may reach this point out of order, but admitted_ lets indices start only one after
      // another.
      changed_.wait(lock, [&] { return stop_ || CanStart(i, cost); });
      if (stop_) return;
      ++admitted_;
      reserved_[i] = cost;
      reservedTotal_ += cost;
      peakReserved_ = std::max(peakReserved_, reservedTotal_);
      changed_.notify_all();
    }
    TPreparedPage page = TKelpoImagesFrame::PreparePage(path);
    {
      std::lock_guard lock(mutex_);
      // What the page holds from now on is its file and its thumbnail.
      const qint64 held = page.Bytes.size() + page.Small.size();
      // The estimate gives way to what the page holds: a 300 MB reservation for a page holding 20
      // MB lowers the total by 280 MB.
      reservedTotal_ += held - reserved_[i];
      reserved_[i] = held;
      ready_.emplace(i, std::move(page));
      changed_.notify_all();
    }
  }
}

std::optional<TPreparedPage> TPagePipeline::Take(int i) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop_ || ready_.count(i) || (finished_ && i >= paths_.size()); });
  const auto it = ready_.find(i);
  if (stop_ || it == ready_.end()) return std::nullopt;
  TPreparedPage page = std::move(it->second);
  ready_.erase(it);
  // max keeps taken_ from going back if an earlier index is taken again; taken_ moves both the
  // read-ahead window and the page that may start over budget.
  taken_ = std::max(taken_, i + 1);
  changed_.notify_all();
  return page;
}

void TPagePipeline::Done(int i) {
  std::lock_guard lock(mutex_);
  const auto it = reserved_.find(i);
  // An index never reserved, or already released, is ignored.
  if (it == reserved_.end()) return;
  reservedTotal_ -= it->second;
  reserved_.erase(it);
  changed_.notify_all();
}

qint64 TPagePipeline::PeakReserved() const {
  std::lock_guard lock(mutex_);
  return peakReserved_;
}

}  // namespace kelpo
