#pragma once
// Draws a grid cell as a picture of the data module's ImageList chosen by the cell's integer
// value, centred and without text; values without a picture leave the cell empty. The row the
// grid stands on keeps its colour.
#include <QStyledItemDelegate>
#include <map>

namespace kelpo {

class TGridView;

class TIconColumnDelegate : public QStyledItemDelegate {
 public:
  // icons: cell value -> picture number.
  TIconColumnDelegate(TGridView* view, std::map<int, int> icons);

  // The picture number for the cell, -1 for none.
  int IconIndex(const QModelIndex& index) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TGridView* view_;
  std::map<int, int> icons_;
};

}  // namespace kelpo
