/*
 * Keeps one process-wide atomic flag, set by Request from any thread, and an object whose Announce
 * emits requested once until Clear resets both.
 */
#include "platform/system/programend.h"

#include <atomic>

namespace kelpo {
namespace {
std::atomic<bool> g_requested{false};
}  // namespace

bool ProgramEndRequested() { return g_requested.load(std::memory_order_acquire); }

ProgramEnd& ProgramEnd::Instance() {
  static ProgramEnd instance;
  return instance;
}

// exchange returns the old value, so only the call that turns false into true gets true.
bool ProgramEnd::Request() { return !g_requested.exchange(true, std::memory_order_acq_rel); }

void ProgramEnd::Announce() {
  if (announced_) return;
  announced_ = true;
  emit requested();
}

void ProgramEnd::Clear() {
  g_requested.store(false, std::memory_order_release);
  Instance().announced_ = false;
}

}  // namespace kelpo
