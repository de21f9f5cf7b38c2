#include "controls/appsplash.h"

#include <QPointer>

namespace kelpo {
namespace {
QPointer<TProgressPanel> g_splash;
QPointer<TProgressPanel> g_fallback;
}  // namespace

TProgressPanel& AppSplash() {
  if (g_splash) return *g_splash;
  // Made on first use, after the application object; left to the end of the process.
  if (!g_fallback) g_fallback = new TProgressPanel(nullptr);
  return *g_fallback;
}

void SetAppSplash(TProgressPanel* splash) { g_splash = splash; }

}  // namespace kelpo
