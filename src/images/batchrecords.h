#pragma once
// The archival files a batch load walks: the records of the list's dataset (its select with
// its filter and parameters) whose number lies between two numbers, every letter variant
// included, in number order whatever order the dataset holds. User-interface thread.
#include <QString>
#include <vector>

namespace kelpo {

namespace db {
class Dataset;
}

struct TBatchRecord {
  QString Guid;
  int Dnom = 0;
  QString FullNomer;
};

// Asks the engine (a statement over the dataset's select in its read transaction), so that a
// record the dataset placed out of order or has not fetched yet is not missed. Throws
// db::DbError when the statement fails.
std::vector<TBatchRecord> BatchRecords(db::Dataset& dataSet, int s, int e);

}  // namespace kelpo
