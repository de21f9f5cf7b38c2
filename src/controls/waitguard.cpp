/*
 * Each guard adds exactly one Start and, on destruction, its matching Stop.
 */
#include "controls/waitguard.h"

#include "controls/waitsplash.h"

namespace kelpo {

WaitGuard::WaitGuard(TWaitSplash& splash) : splash_(splash) { splash_.Start(); }

WaitGuard::~WaitGuard() { splash_.Stop(); }

}  // namespace kelpo
