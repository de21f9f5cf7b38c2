/*
 * Fills the count parameters of a list frame's status line from a background count. While the
 * count runs, the record count shows at once if the dataset already knows it, and the other
 * parameters are blank and greyed. When the result lands, the success callback fills each name
 * from the result's columns, ungreys them, gives the first column to the dataset with the
 * counter's stamp and tells the grid. A failure ungreys the label and shows the message.
 */
#include "catalogue/listcount.h"

#include "controls/patternlabel.h"
#include "frames/basetableframe.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

void CountListInBackground(TBaseTableFrame& frame, TBackgroundCount& counter, const QString& sql,
                           const QStringList& names, const TBackgroundCount::ParamValues& params) {
  // Without a dataset, a data source or any parameter name there is nothing to count into, so the
  // label is left as it is.
  if (!frame.DataSet || !frame.DataSource || names.isEmpty()) return;
  TPatternLabel* label = frame.SLabel;
  const int known = frame.DataSet->KnownRecordCount();
  QStringList greyed = names;
  // A negative known count means the dataset cannot tell yet, so every name, the first included,
  // is blanked and greyed. With known 120 and names {A, B}, A shows "120" and only B greys.
  if (known >= 0) {
    label->SetParam(names.first(), QString::number(known));
    greyed.removeFirst();
  }
  for (const QString& name : greyed) label->SetParam(name, QString());
  label->HideParams(greyed.join(QLatin1Char(';')), false);
  // The success callback uses these pointers and counter when the count lands, so all of them must
  // still exist then.
  db::Dataset* list = frame.DataSet;
  TGridView* grid = frame.Table;
  counter.Start(
      *frame.DataSource, sql,
      [label, names, list, grid, &counter](const QStringList& values) {
        // Stops at the shorter list: a name with no column keeps the empty value set above.
        for (int i = 0; i < names.size() && i < values.size(); ++i) label->SetParam(names[i], values[i]);
        label->HideParams(QString());
        // The count is of the list's own condition: the grid's scroll bar covers every row now.
        list->TakeRecordCount(values.value(0).toInt(), counter.Stamp());
        grid->RecordCountKnown();
      },
      [label](const QString& message) {
        label->HideParams(QString());
        ShowError(message);
      },
      params);
}

}  // namespace kelpo
