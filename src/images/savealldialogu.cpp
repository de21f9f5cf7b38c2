/*
 * Builds the "Сохранить все файлы" dialog as a group of two radio buttons, a thumbnail check box
 * and Ok/Cancel, with folder output preselected. Ok stores the chosen way in Index before
 * accepting, and Cancel only rejects. Callers read Index and SaveSmall after exec returns.
 */
#include "images/savealldialogu.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelpo {

TSaveAllDialog::TSaveAllDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("SaveAllDialog"));
  setWindowTitle(QStringLiteral("Сохранить все файлы"));
  // Removes the context-help button from the title bar.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* group = new QGroupBox(QStringLiteral("Выберите способ записи файлов"), this);
  group->setObjectName(QStringLiteral("cxRadioGroup1"));
  RadioFolder = new QRadioButton(QStringLiteral("Сохранить файлы в папке"), group);
  RadioFolder->setObjectName(QStringLiteral("RadioFolder"));
  RadioPdf = new QRadioButton(QStringLiteral("Сохранить в формате PDF (только для графических файлов)"), group);
  RadioPdf->setObjectName(QStringLiteral("RadioPdf"));
  // The radios share one parent and are auto-exclusive, so exactly one of them is checked at any
  // time.
  RadioFolder->setChecked(true);
  auto* radios = new QVBoxLayout(group);
  radios->addWidget(RadioFolder);
  radios->addWidget(RadioPdf);
  cxCheckBox1 = new QCheckBox(QStringLiteral("Сохранить уменьшенные копии"), this);
  cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
  cxButton1 = new QPushButton(QStringLiteral("Ok"), this);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  // Pressing Enter triggers Ok.
  cxButton1->setDefault(true);
  cxButton2 = new QPushButton(QStringLiteral("Отмена"), this);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cxButton1);
  buttons->addWidget(cxButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(cxCheckBox1);
  layout->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);  // fixed border
  connect(cxButton1, &QPushButton::clicked, this, &TSaveAllDialog::cxButton1Click);
  connect(cxButton2, &QPushButton::clicked, this, &TSaveAllDialog::cxButton2Click);
}

// Reads the box at call time. This stays valid after the dialog closes, for as long as the object
// lives.
bool TSaveAllDialog::SaveSmall() const { return cxCheckBox1->isChecked(); }

void TSaveAllDialog::cxButton1Click() {
  // Index is written only here, so after Cancel it keeps its starting value.
  Index = RadioPdf->isChecked() ? 1 : 0;
  accept();
}

void TSaveAllDialog::cxButton2Click() { reject(); }

}  // namespace kelpo
