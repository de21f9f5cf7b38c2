#pragma once
// A label showing one field of a data source's current record as text; empty without an open
// dataset, without the field or for NULL.
#include <QLabel>

#include "controls/databinding.h"

namespace kelpo {

class TaDBLabel : public QLabel, public TDataBinding {
  Q_OBJECT
 public:
  explicit TaDBLabel(QWidget* parent = nullptr);
  ~TaDBLabel() override;

 private:
  void DataChange();
};

}  // namespace kelpo
