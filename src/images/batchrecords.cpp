/*
 * Reads the records of a batch from the engine. The dataset's select becomes a derived table,
 * narrowed to DNOM between s and e and ordered by DNOM, then DLITER. GUID, DNOM and FULLNOMER are
 * copied from each row.
 */
#include "images/batchrecords.h"

#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/query.h"

namespace kelpo {

std::vector<TBatchRecord> BatchRecords(db::Dataset& dataSet, int s, int e) {
  std::vector<TBatchRecord> records;
  // An empty range issues no statement.
  if (e < s) return records;
  db::Query query(*dataSet.GetDatabase(), dataSet.GetTransaction());
  // The dataset's own select as a derived table keeps its filter whatever it is written like.
  query.SetSQL(QStringLiteral("select r.GUID, r.DNOM, r.FULLNOMER from (\n") + dataSet.SelectText() +
               QStringLiteral("\n) r where r.DNOM between :BATCH_FROM and :BATCH_TO order by r.DNOM, r.DLITER"));
  db::Params& own = dataSet.GetParams();
  db::Params& params = query.GetParams();
  // Each parameter the new statement names takes the value of the dataset's parameter of that
  // name. The two range parameters are set afterwards, so their values win.
  for (int i = 0; i < params.Count(); ++i)
    if (db::Param* p = own.Find(params.At(i).Name())) params.At(i).SetValue(p->Value());
  query.ParamByName(QStringLiteral("BATCH_FROM")).SetInteger(s);
  query.ParamByName(QStringLiteral("BATCH_TO")).SetInteger(e);
  for (query.ExecQuery(); !query.Eof(); query.Next())
    records.push_back({query.Fields(0).AsString(), query.Fields(1).AsInteger(), query.Fields(2).AsString()});
  query.Close();
  return records;
}

}  // namespace kelpo
