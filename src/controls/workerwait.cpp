/*
 * Runs a job on a worker thread while the user-interface thread turns a local event loop that
 * takes no user input, and keeps a count of such waits that WorkerWaitRunning reads.
 */
#include "controls/workerwait.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>

#include "controls/appwait.h"

namespace kelpo {

namespace {
int waitDepth = 0;  // user-interface thread only
}  // namespace

bool WorkerWaitRunning() { return waitDepth > 0; }

WorkerWaitScope::WorkerWaitScope() : wait_(AppWaitSplash()) { ++waitDepth; }

WorkerWaitScope::~WorkerWaitScope() { --waitDepth; }

void RunWithWait(const std::function<void()>& job) {
  WorkerWaitScope waiting;
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued, so the quit waits in the event queue even when it is posted before exec() has
    // started.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kelpo
