#pragma once
// The main window's wait window, through which every long operation of the program shows
// that it is busy. Before the main window exists (and in tests without one) a window of its
// own serves, centred on nothing.
#include "controls/waitsplash.h"

namespace kelpo {

TWaitSplash& AppWaitSplash();
// The main window registers its WaitSplash here; nullptr goes back to the fallback.
void SetAppWaitSplash(TWaitSplash* splash);

}  // namespace kelpo
