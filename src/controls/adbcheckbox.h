#pragma once
// A check box bound to one field: ticked stands for 1, unticked for 0, a NULL shows unticked.
// A click puts the dataset into edit and writes the field at once. The caption may run over
// several lines (line breaks, or words wrapped to the box's width).
#include <QCheckBox>

#include "controls/databinding.h"

class QLabel;

namespace kelpo {

class TaDBCheckBox : public QCheckBox, public TDataBinding {
  Q_OBJECT
  // The record forms lock their editors through this property: no click or key changes it.
  Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
 public:
  explicit TaDBCheckBox(QWidget* parent = nullptr);
  ~TaDBCheckBox() override;

  QString Caption() const;
  void SetCaption(const QString& caption);
  bool isReadOnly() const { return FReadOnly; }
  void setReadOnly(bool on);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void nextCheckState() override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void DataChange();
  void UpdateData();

  QLabel* FCaption;
  bool FReadOnly = false;
  bool FLoading = false;
};

}  // namespace kelpo
