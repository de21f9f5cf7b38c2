/*
 * Places the items in a grid column by column. Each button is numbered by its item index in an
 * exclusive QButtonGroup, whose clicks are passed on as clicked.
 */
#include "controls/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace kelpo {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(2);
  // Rows per column, rounded up: 7 items in 3 columns give 3 rows, so column 2 holds only item 6.
  const int rows = (int(items.size()) + columns - 1) / std::max(columns, 1);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    b->setObjectName(QStringLiteral("Item%1").arg(i));
    group_->addButton(b, i);
    grid->addWidget(b, i % rows, i / rows);
    buttons_.push_back(b);
  }
  connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::clicked);
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index < 0 || index >= Count()) {
    // An exclusive group keeps one button checked, so exclusivity is lifted while clearing.
    group_->setExclusive(false);
    for (auto* b : buttons_) b->setChecked(false);
    group_->setExclusive(true);
    return;
  }
  buttons_[size_t(index)]->setChecked(true);
}

}  // namespace kelpo
