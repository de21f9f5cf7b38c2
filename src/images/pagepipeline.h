#pragma once
// Files read and measured for storing (TKelpoImagesFrame::PreparePage) on worker threads while
// a consumer stores the ones before them. Paths are appended as the run goes on and taken in
// the order they were appended.
//
// Memory: the pages being prepared and those prepared but not yet stored share one budget.
// Before a worker reads a file it reserves the most preparing it may take, judged from its
// header (ThumbnailMemoryBound: the file's bytes and the thumbnail decoder's); once prepared the reservation shrinks to
// the bytes the page holds, and Done frees it. A file is started only when its reservation fits
// the budget, except the one the consumer needs next, which is started alone in the worst case:
// the peak stays within the budget plus one file. With 512 MB and the thumbnail decoders'
// 300 MB limit, a folder of hostile pictures keeps the read-ahead under about 850 MB beyond the
// files' own bytes. At most kMaxWaiting pages are ahead of the consumer whatever their size.
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "images/preparedpage.h"

namespace kelpo {

class TPagePipeline {
 public:
  static constexpr int kMaxWaiting = 16;
  static constexpr qint64 kMemoryBudget = qint64(512) << 20;

  // The most bytes preparing path may take, judged from its beginning before it is read.
  using CostEstimate = std::function<qint64(const QString& path)>;
  static qint64 EstimatePrepareCost(const QString& path);

  // threads 0 takes the machine's cores less one (1 to 4).
  explicit TPagePipeline(int threads = 0, qint64 budget = kMemoryBudget,
                         CostEstimate estimate = &TPagePipeline::EstimatePrepareCost);
  ~TPagePipeline();  // stops the workers after their current file
  TPagePipeline(const TPagePipeline&) = delete;
  TPagePipeline& operator=(const TPagePipeline&) = delete;

  // Adds a path; returns its index. Any thread.
  int Append(const QString& path);
  // No more paths will come: Take of an index never appended returns nothing.
  void Finish();
  // Stops: workers end after their current file, Take returns nothing from now on.
  void Stop();

  // The page of index i (indices taken counting up from 0); waits on this thread. Nothing when
  // the pipeline was stopped or i will never be appended. Its memory stays reserved until Done.
  std::optional<TPreparedPage> Take(int i);
  // The page taken as index i is stored (or dropped): its memory is free.
  void Done(int i);

  // The most the reservations reached so far (for measuring).
  qint64 PeakReserved() const;

 private:
  void Work();
  bool CanStart(int i, qint64 cost) const;  // under mutex_

  const qint64 budget_;
  const CostEstimate estimate_;
  std::vector<std::thread> workers_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  QStringList paths_;
  std::map<int, TPreparedPage> ready_;
  std::map<int, qint64> reserved_;  // per index, from its start until Done
  qint64 reservedTotal_ = 0;
  qint64 peakReserved_ = 0;
  int next_ = 0;      // the next index a worker picks
  int admitted_ = 0;  // indices below it have started: files start in order
  int taken_ = 0;     // pages taken so far
  bool finished_ = false;
  bool stop_ = false;
};

}  // namespace kelpo
