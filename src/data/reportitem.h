#pragma once
// One row of the report lists of the main data module: the report's number and its title.
#include <QString>

namespace kelpo {

struct TReportItem {
  int ID = 0;
  QString NAME;  // up to 200 characters
};

}  // namespace kelpo
