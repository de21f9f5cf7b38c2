/*
 * Gives a catalogue list frame its common look: grid columns added from a table of field, caption,
 * width and alignment, and a frame with its title set, its clear button and filter panel hidden
 * and a new recalculation button on the bottom panel.
 */
#include "catalogue/listlayout.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "frames/basetableframe.h"
#include "frames/framewidgets.h"
#include "frames/gridview.h"

namespace kelpo {

void AddGridColumns(TGridView& grid, std::initializer_list<GridColumn> columns) {
  grid.horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  for (const GridColumn& c : columns) {
    const int column = grid.AddColumn(QLatin1String(c.field), QString::fromUtf8(c.caption));
    // A zero or negative width leaves the column unfixed; a missing sample is passed as an empty
    // string.
    if (c.width > 0) grid.SetFixedColumnWidth(column, c.width, c.sample ? QString::fromUtf8(c.sample) : QString());
    if (c.centred) grid.SetColumnAlignment(column, Qt::AlignHCenter);
  }
}

QPushButton* PrepareCatalogueList(TBaseTableFrame& list, const QString& title) {
  list.TopPanel->setText(title);
  list.ClearBtn->hide();
  list.ButtonPanel->resize(list.ButtonPanel->width(), 0);
  list.ButtonPanel->hide();
  list.Table->setObjectName(QStringLiteral("Table"));
  // The button is only made and returned; connecting its click is left to the caller.
  return MakePanelButton(list.BottomPanel, "StatRecalcBtn", 630, 150, QStringLiteral("Обновить статистику"),
                         QStringLiteral("Сделать перерасчёт всех показателей"));
}

}  // namespace kelpo
