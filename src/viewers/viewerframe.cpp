/*
 * Maps a file-type code to its viewer kind and stores the owner pointer that every viewer frame is
 * built with.
 */
#include "viewers/viewerframe.h"

#include "common/filetypes.h"

namespace kelpo {

TViewerKind ViewerKindOf(int fType) {
  // Checked first, so a picture code yields Picture before the switch sees it.
  if (IsPictureType(fType)) return TViewerKind::Picture;
  switch (fType) {
    case 7: return TViewerKind::Pdf;
    case 8: return TViewerKind::Txt;
    case 9: return TViewerKind::Rtf;
    case 10: case 11: case 12: case 13: case 14: case 15: case 22: case 23: return TViewerKind::Office;
    case 16: case 17: case 18: return TViewerKind::Web;
    case 19: case 20: case 21: return TViewerKind::Media;
    default: return TViewerKind::None;
  }
}

TViewerFrame::TViewerFrame(TViewerOwner* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

}  // namespace kelpo
