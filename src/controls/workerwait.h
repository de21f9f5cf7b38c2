#pragma once
// Long work (encoding a large picture, a whole-picture filter) off the user-interface thread:
// the job runs on a worker thread under the wait window while the calling thread keeps its
// windows painted in a local loop that takes no user input, so nothing can start a second
// job or change what the first one reads. Call from the user-interface thread only; the job
// must not touch widgets.
#include <functional>

#include "controls/waitguard.h"

namespace kelpo {

// The wait window stands and WorkerWaitRunning() is true while it lives: for a caller that
// runs its own local loop (work on a worker, then its result taken in short steps here).
class WorkerWaitScope {
 public:
  WorkerWaitScope();
  ~WorkerWaitScope();
  WorkerWaitScope(const WorkerWaitScope&) = delete;
  WorkerWaitScope& operator=(const WorkerWaitScope&) = delete;

 private:
  WaitGuard wait_;
};

// Returns when job has ended; an exception thrown by job is thrown again here.
void RunWithWait(const std::function<void()>& job);
// Whether the user-interface thread is inside RunWithWait: the events its loop runs must not
// start work that changes what the waiting handler holds (they can put it off until later).
bool WorkerWaitRunning();

}  // namespace kelpo
