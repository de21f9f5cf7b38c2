#pragma once
// The folder of an archival file in a batch load: its name from the pattern and where it lies
// below the root. Pure; any thread.
#include <QString>
#include <QStringList>

namespace kelpo {

// The zero run of a file number d for zero count z: z zeros below 10, one fewer for each
// further digit up to five digits, none from 100000 on (and never a negative count).
QString ZeroRun(int d, int z);

// The pattern with every "[n]" (any case) replaced by fullNomer and then every "[0]" by the
// zero run; the rest keeps its case.
QString RecordFolderName(const QString& pattern, const QString& fullNomer, int dnom, int zeroCount);

// The folders directly below root whose names match name as a FindFiles mask (Latin letters
// in any case, "*" and "?"), sorted. A name holding a path separator or naming "." or ".."
// matches nothing, so no path leaves the root.
QStringList MatchingFolders(const QString& root, const QString& name);

// The files of folder of a known file type, by name without regard to case.
QStringList KnownFiles(const QString& folder);

}  // namespace kelpo
