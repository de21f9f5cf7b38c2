#include "controls/workerwait.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QScopeGuard>
#include <exception>
#include <thread>

#include "controls/appwait.h"
#include "controls/waitguard.h"

namespace kelpo {

namespace {
int waitDepth = 0;  // user-interface thread only
}  // namespace

bool WorkerWaitRunning() { return waitDepth > 0; }

void RunWithWait(const std::function<void()>& job) {
  WaitGuard wait(AppWaitSplash());
  ++waitDepth;
  const auto done = qScopeGuard([] { --waitDepth; });
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kelpo
