#pragma once
// The folder of an archival file in a batch load: its name from the pattern and where it lies
// below the root. Pure; any thread.
#include <QString>
#include <QStringList>
#include <vector>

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

// A file left out of a load and why, for the message that names every one of them.
struct TSkippedFile {
  QString Name;
  QString Why;
};

// What a record folder gives: the files of a known type, regular or reached through symbolic
// links, by name without regard to case; and every other entry with its reason (unknown type,
// a pipe or device, a dangling or looping link, a link to a folder). Plain sub-folders are
// passed over without a word.
struct TFolderFiles {
  QStringList Files;
  std::vector<TSkippedFile> Skipped;
};
TFolderFiles ListRecordFolder(const QString& folder);

// The files of folder of a known file type, by name without regard to case.
QStringList KnownFiles(const QString& folder);

// The numbers from s to e that numbers (ascending, repeats allowed) lacks, as ranges: "4",
// "5–9". At most maxRanges ranges; *more (when given) gets how many were left out.
QStringList MissingNumberRanges(const std::vector<int>& numbers, int s, int e, int maxRanges, int* more = nullptr);

}  // namespace kelpo
