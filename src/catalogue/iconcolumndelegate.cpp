/*
 * Paints an icon column: the cell's display text is read as an integer, mapped through the icon
 * table to a picture, and drawn centred over the row highlight.
 */
#include "catalogue/iconcolumndelegate.h"

#include <QPainter>

#include "common/vars.h"
#include "data/kelpodmod.h"
#include "frames/gridview.h"

namespace kelpo {

TIconColumnDelegate::TIconColumnDelegate(TGridView* view, std::map<int, int> icons)
    : QStyledItemDelegate(view), view_(view), icons_(std::move(icons)) {}

int TIconColumnDelegate::IconIndex(const QModelIndex& index) const {
  bool ok = false;
  // Text that is not an integer, such as an empty cell, gives -1 just like an unmapped value.
  const int value = index.data(Qt::DisplayRole).toString().toInt(&ok);
  if (!ok) return -1;
  const auto it = icons_.find(value);
  return it == icons_.end() ? -1 : it->second;
}

void TIconColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The row the view's current index is on is filled too, not only selected rows.
  const bool current = option.state.testFlag(QStyle::State_Selected) || view_->currentIndex().row() == index.row();
  if (current) painter->fillRect(option.rect, TGridView::kSelectedRowColour);
  const int icon = IconIndex(index);
  if (icon < 0 || !KelpoDM) return;
  const QPixmap pixmap = KelpoDM->ImageList.Pixmap(icon);
  if (pixmap.isNull()) return;
  QRect target(QPoint(0, 0), pixmap.size());
  target.moveCenter(option.rect.center());
  painter->drawPixmap(target, pixmap);
}

}  // namespace kelpo
