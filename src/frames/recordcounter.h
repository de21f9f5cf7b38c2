#pragma once
// The record counter of the form and list frames and the record number of their status lines.
#include <QString>

namespace kelpo {

namespace db {
class Dataset;
class Query;
}  // namespace db

class TPatternLabel;

// "Select count(*) from " + the table the dataset's rows come from + " where " + the WHERE
// condition of its select (without a condition: no " where"). When the select names the table
// with an alias, the alias follows the table name, so that filter lines written with the alias
// ("k.FNOM=0") count too. Empty when the select has no table (only expressions).
QString RecordCountSQL(db::Dataset& ds);

// Runs the counter on query (closed first, left open) with the dataset's parameter values and
// returns the count as text, "0" for an empty result. A closed dataset counts "0" without a
// statement; a dataset without a table counts its own rows. Errors pass to the caller.
QString CountRecords(db::Dataset& ds, db::Query& query);

// True when the counter's statement counts exactly the rows of the dataset's select: one
// table, no join, grouping, DISTINCT, UNION or row limit. Its count then serves the dataset too.
bool CountCoversRows(db::Dataset& ds);

// Sets the status line's "count" from CountRecords on the data module's Query (a query of the
// dataset's own database when there is no data module), and hands the count to the dataset
// when CountCoversRows.
void ShowRecordCount(TPatternLabel& label, db::Dataset& ds);

// The status line's "recn": the current record number while the dataset holds records, else "".
QString RecordNumberText(const db::Dataset* ds);

}  // namespace kelpo
