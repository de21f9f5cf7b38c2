#pragma once
// The program folder: the folder that holds the executable, with a trailing "/".
// Every working folder (TEMP/, FILES/, FDB/, Templates/, PHP/, ...) and the per-user
// settings file lie in it. Tests point it at a temporary folder.
#include <QString>

namespace kelpo {

QString ProgramFolder();
// An empty path returns to the default (QCoreApplication::applicationDirPath()).
void SetProgramFolder(const QString& path);

}  // namespace kelpo
