#pragma once
// The common make-up of the catalogue lists: title, no "Очистить", no filter bar, the
// "Обновить статистику" button, and grid columns from a table.
#include <QString>
#include <initializer_list>

class QPushButton;

namespace kelpo {

class TBaseTableFrame;
class TGridView;

// The widest date the lists show.
inline constexpr const char* kDateSample = "28.11.1999";

struct GridColumn {
  const char* field;
  const char* caption;
  int width;  // 0: the remaining width; else the least width, widened to the caption and sample
  bool centred;
  const char* sample = nullptr;  // the widest value the column shows
};

// Adds the columns in order, fixed where a width is given.
void AddGridColumns(TGridView& grid, std::initializer_list<GridColumn> columns);

// Sets the title, hides the clear button and the filter bar; returns the new "StatRecalcBtn".
QPushButton* PrepareCatalogueList(TBaseTableFrame& list, const QString& title);

}  // namespace kelpo
