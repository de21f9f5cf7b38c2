#pragma once
// The status line's count of a catalogue list, run in the background so that the list shows its
// first rows without waiting for a statement that reads every row of it.
#include <QStringList>

#include "frames/backgroundcount.h"

namespace kelpo {

class TBaseTableFrame;

// Counts the list of frame with sql (its parameters given by params) on counter. names are the
// status line's parameters filled from the result's columns in order; the first column is the
// list's record count, which the list's grid then knows too. Until the count lands the record
// count shows at once when the list knows it (counted before, plus the rows saved and deleted
// since) and the rest show empty and greyed. A failed count is shown as an error.
void CountListInBackground(TBaseTableFrame& frame, TBackgroundCount& counter, const QString& sql,
                           const QStringList& names, const TBackgroundCount::ParamValues& params = {});

}  // namespace kelpo
