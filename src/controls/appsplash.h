#pragma once
// The main window's progress panel (its Splash), through which the screens show the progress
// of long loads and exports. Before the main window exists (and in tests without one) a panel
// of its own serves, as a window of its own. User-interface thread only.
#include "controls/progresspanel.h"

namespace kelpo {

TProgressPanel& AppSplash();
// The main window registers its Splash here; nullptr goes back to the fallback.
void SetAppSplash(TProgressPanel* splash);

}  // namespace kelpo
