#pragma once
// The common make-up of the catalogue lists: title, no "Очистить", no filter bar, the
// "Обновить статистику" button, and grid columns from a table.
#include <QString>
#include <initializer_list>

class QPushButton;

namespace kelpo {

class TBaseTableFrame;
class TGridView;

struct GridColumn {
  const char* field;
  const char* caption;
  int width;  // 0: the remaining width
  bool centred;
};

// Adds the columns in order, fixed where a width is given.
void AddGridColumns(TGridView& grid, std::initializer_list<GridColumn> columns);

// Sets the title, hides the clear button and the filter bar; returns the new "StatRecalcBtn".
QPushButton* PrepareCatalogueList(TBaseTableFrame& list, const QString& title);

}  // namespace kelpo
