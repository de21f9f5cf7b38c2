#pragma once
// Entry points of the Firebird client library and the conversion of its errors.
// Any thread: each thread has a status object of its own.
#include <firebird/Interface.h>

#include <QString>
#include <chrono>
#include <utility>

#include "platform/db/dberror.h"

namespace kelpo::db::fb {

Firebird::IMaster* Master();
Firebird::IProvider* Provider();
Firebird::IUtil* Util();
// The calling thread's status wrapper for normal calls: a failed call throws
// Firebird::FbException.
Firebird::ThrowStatusWrapper* Status();

// The engine's error as the layer's own error type.
DbError ToDbError(const Firebird::FbException& e);

// Runs f; an engine error leaves as DbError. Every call into the client goes through this.
template <typename F>
auto Call(F&& f) -> decltype(f()) {
  try {
    return std::forward<F>(f)();
  } catch (const Firebird::FbException& e) {
    throw ToDbError(e);
  }
}

// Ends an interface with a call that releases it only when it succeeds (detach, rollback, free,
// close, cancel); after a failure it is released here. p is null afterwards. Never throws.
template <typename T, typename Op>
void Finish(T*& p, Op op) noexcept {
  if (!p) return;
  Firebird::CheckStatusWrapper st(Master()->getStatus());
  op(p, &st);
  if (st.getState() & Firebird::IStatus::STATE_ERRORS) p->release();
  st.dispose();
  p = nullptr;
}

// Stops the embedded engine in order; for the end of the program, after every connection has
// been closed (their transactions committed or rolled back). False when it took longer than
// limit: the shutdown goes on on its own thread, and the caller ends the process without it.
bool ShutdownEngine(std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace kelpo::db::fb
