/*
 * Out-of-line definition of the binding's virtual destructor.
 */
#include "controls/databinding.h"

namespace kelpo {

TDataBinding::~TDataBinding() = default;

}  // namespace kelpo
