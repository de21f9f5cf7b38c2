/*
 * One atomic flag: RequestBreakOff sets it, ClearBreakOff clears it, and TakeBreakOff reads and
 * clears it at once.
 */
#include "platform/db/breakoff.h"

#include <atomic>

namespace kelpo::db {
namespace {

std::atomic<bool> requested{false};

}  // namespace

void RequestBreakOff() { requested = true; }

void ClearBreakOff() { requested = false; }

bool TakeBreakOff() { return requested.exchange(false); }

}  // namespace kelpo::db
