/*
 * Maps each viewer kind to its frame class and returns the new frame hidden. None and Picture get
 * no frame.
 */
#include "viewers/viewerfactory.h"

#include "viewers/aviviewframeu.h"
#include "viewers/baseoleframeu.h"
#include "viewers/htmviewframeu.h"
#include "viewers/pdfviewframeu.h"
#include "viewers/rtfviewframeu.h"
#include "viewers/txtviewframeu.h"

namespace kelpo {

TViewerFrame* CreateViewerFrame(TViewerKind kind, TViewerOwner* owner, QWidget* parent) {
  TViewerFrame* frame = nullptr;
  switch (kind) {
    case TViewerKind::Pdf: frame = new TPDFViewFrame(owner, parent); break;
    case TViewerKind::Txt: frame = new TTxtViewFrame(owner, parent); break;
    case TViewerKind::Rtf: frame = new TRTFViewFrame(owner, parent); break;
    case TViewerKind::Office: frame = new TBaseOLEFrame(owner, parent); break;
    case TViewerKind::Web: frame = new THTMViewFrame(owner, parent); break;
    case TViewerKind::Media: frame = new TAviViewFrame(owner, parent); break;
    case TViewerKind::None:
    // Returns early, since there is no frame to hide.
    case TViewerKind::Picture: return nullptr;
  }
  // Hidden, so the caller decides when the frame appears.
  frame->hide();
  return frame;
}

}  // namespace kelpo
