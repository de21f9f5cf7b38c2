#pragma once
#include "frames/basepanelframe.h"

namespace kelpo {

// A panel frame without content (frame code 37).
class TEmptyFrame : public TBasePanelFrame {
  Q_OBJECT
 public:
  explicit TEmptyFrame(QWidget* owner) : TBasePanelFrame(owner) { setObjectName(QStringLiteral("EmptyFrame")); }
};

}  // namespace kelpo
