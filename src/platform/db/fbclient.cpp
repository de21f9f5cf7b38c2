#include "platform/db/fbclient.h"

#include <ibase.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace kelpo::db::fb {

using namespace Firebird;

IMaster* Master() {
  static IMaster* master = fb_get_master_interface();
  return master;
}

IProvider* Provider() {
  static IProvider* provider = Master()->getDispatcher();
  return provider;
}

IUtil* Util() {
  static IUtil* util = Master()->getUtilInterface();
  return util;
}

namespace {

// The status object of one thread, disposed when the thread ends.
class ThreadStatus {
 public:
  ThreadStatus() : wrapper_(Master()->getStatus()) {}
  ~ThreadStatus() { wrapper_.dispose(); }
  ThreadStatus(const ThreadStatus&) = delete;
  ThreadStatus& operator=(const ThreadStatus&) = delete;
  ThrowStatusWrapper* get() { return &wrapper_; }

 private:
  ThrowStatusWrapper wrapper_;
};

}  // namespace

ThrowStatusWrapper* Status() {
  thread_local ThreadStatus status;
  return status.get();
}

DbError ToDbError(const FbException& e) {
  IStatus* status = e.getStatus();
  char text[2048];
  Util()->formatStatus(text, sizeof text, status);
  const intptr_t* errors = status->getErrors();
  std::vector<long> codes;
  int osError = 0;
  QStringList arguments;
  for (int i = 0; errors && errors[i] != isc_arg_end; i += 2) {
    switch (errors[i]) {
      case isc_arg_gds:
        codes.push_back(static_cast<long>(errors[i + 1]));
        break;
      case isc_arg_unix:
        if (osError == 0) osError = static_cast<int>(errors[i + 1]);
        break;
      case isc_arg_string:
      case isc_arg_interpreted:
        arguments << QString::fromUtf8(reinterpret_cast<const char*>(errors[i + 1]));
        break;
      case isc_arg_cstring:  // length, pointer: one more element
        arguments << QString::fromUtf8(reinterpret_cast<const char*>(errors[i + 2]), int(errors[i + 1]));
        ++i;
        break;
      default:
        break;
    }
  }
  char sqlState[8] = {0};
  if (errors) {
    // fb_sqlstate works on the classic status vector, which has the same layout.
    fb_sqlstate(sqlState, reinterpret_cast<const ISC_STATUS*>(errors));
  }
  return DbError(QString::fromUtf8(text).trimmed(), std::move(codes), osError, arguments, QString::fromLatin1(sqlState));
}

bool ShutdownEngine(std::chrono::milliseconds limit) {
  // On a thread of its own: damaged shared memory in the lock folder has been seen to keep the
  // engine's shutdown waiting for ever, and the process must still end.
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
  };
  auto state = std::make_shared<State>();
  std::thread([state] {
    CheckStatusWrapper status(Master()->getStatus());
    Provider()->shutdown(&status, 0, fb_shutrsn_app_stopped);
    status.dispose();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->finished = true;
    state->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(state->mutex);
  return state->done.wait_for(lock, limit, [&] { return state->finished; });
}

}  // namespace kelpo::db::fb
