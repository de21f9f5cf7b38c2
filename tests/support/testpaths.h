#pragma once
// Paths the tests need: the built program folder (templates, Firebird root) and the sources.
#include <QString>

namespace kelpo::test {

inline QString BuiltProgramFolder() { return QStringLiteral(KELPO_PROGRAM_DIR "/"); }
inline QString SourceFolder() { return QStringLiteral(KELPO_SOURCE_DIR "/"); }

}  // namespace kelpo::test
