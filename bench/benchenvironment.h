#pragma once
// Where a bench runs: offscreen unless a display is asked for, and on the engine of the build's
// program folder unless another is named. The target defines KELPO_PROGRAM_DIR.
#include <QtGlobal>

namespace kelpo::bench {

inline void UseBenchEnvironment() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("FIREBIRD")) qputenv("FIREBIRD", KELPO_PROGRAM_DIR "/firebird");
}

}  // namespace kelpo::bench
