/*
 * Returns the registered wait window, or a static fallback that is built on first use.
 */
#include "controls/appwait.h"

namespace kelpo {
namespace {
TWaitSplash* g_splash = nullptr;
}

TWaitSplash& AppWaitSplash() {
  if (g_splash) return *g_splash;
  static TWaitSplash fallback;
  return fallback;
}

void SetAppWaitSplash(TWaitSplash* splash) { g_splash = splash; }

}  // namespace kelpo
