#pragma once
// Creates the viewer of a class for the strip. User-interface thread only.
#include "viewers/viewerframe.h"

namespace kelpo {

// A new hidden viewer of kind, parented to parent; nullptr for None and for Picture (the
// picture viewer belongs to the image editing view).
TViewerFrame* CreateViewerFrame(TViewerKind kind, TViewerOwner* owner, QWidget* parent);

}  // namespace kelpo
