#include "platform/db/fbclient.h"

#include <ibase.h>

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
  long code = 0;
  if (errors && errors[0] == isc_arg_gds) code = static_cast<long>(errors[1]);
  char sqlState[8] = {0};
  if (errors) {
    // fb_sqlstate works on the classic status vector, which has the same layout.
    fb_sqlstate(sqlState, reinterpret_cast<const ISC_STATUS*>(errors));
  }
  return DbError(QString::fromUtf8(text).trimmed(), code, QString::fromLatin1(sqlState));
}

void ShutdownEngine() {
  CheckStatusWrapper status(Master()->getStatus());
  Provider()->shutdown(&status, 0, fb_shutrsn_app_stopped);
  status.dispose();
}

}  // namespace kelpo::db::fb
