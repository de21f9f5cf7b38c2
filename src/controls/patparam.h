#pragma once
#include <QString>

namespace kelpo {

// One named value of a status line. Name is kept in lower case, so names compare without regard
// to case.
struct TPatParam {
  QString Name;
  QString Value;
};

}  // namespace kelpo
