/*
 * Hides the named label parameters while the object lives; its destructor clears the hidden list.
 */
#include "catalogue/hiddenparams.h"

#include "controls/patternlabel.h"

namespace kelpo {

HiddenParams::HiddenParams(TPatternLabel* label, const QString& names) : label_(label) { label_->HideParams(names); }

HiddenParams::~HiddenParams() { label_->HideParams(QString()); }

}  // namespace kelpo
