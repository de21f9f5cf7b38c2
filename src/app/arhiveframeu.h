#pragma once
// The "Архив" page of the full system's settings: the archive's card.
#include "app/settingscardframe.h"

namespace kelpo {

class TArhiveFrame : public TSettingsCardFrame {
  Q_OBJECT
 public:
  explicit TArhiveFrame(QWidget* owner);
};

}  // namespace kelpo
