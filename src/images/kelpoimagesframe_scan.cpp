// The strip's batch load by pattern and its scanning.
#include <QSpinBox>

#include "images/kelpoimagesframe.h"
#include "images/patternmultiformu.h"
#include "images/scandialogu.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace kelpo {

void TKelpoImagesFrame::MultiAddBtnClick() {
  if (!ParentDataSet) return;
  // The form is made once and kept until FreePatternMultiForm. Its spin boxes start at the
  // record's DNOM, or 0 when it has none.
  if (!PatternMultiForm) {
    PatternMultiForm = new TPatternMultiForm(window());
    const int dnom = ParentDataSet->FieldByName(QStringLiteral("DNOM")).AsIntegerOr(0);
    PatternMultiForm->cxSpinEdit1->setValue(dnom);
    PatternMultiForm->cxSpinEdit2->setValue(dnom);
  }
  // Set again on every opening because the parent dataset can change between openings.
  PatternMultiForm->DataSet = ParentDataSet;
  PatternMultiForm->Frame = this;
  PatternMultiForm->exec();
}

void TKelpoImagesFrame::ScanBtnClick() {
  {
    TScanDialogForm dialog(this);
    dialog.exec();
  }
  // The dialog is destroyed by the end of its scope before the strip is refreshed.
  RefreshBtnClick();
  RefreshForm();
}

void TKelpoImagesFrame::FreePatternMultiForm() {
  delete PatternMultiForm;
  PatternMultiForm = nullptr;
}

}  // namespace kelpo
