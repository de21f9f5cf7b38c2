/*
 * Builds the interval dialog in code. Two spin boxes sit side by side in a grid with their labels
 * above them, and a panel below holds OK and Отмена centred between two stretches. OK accepts the
 * dialog and Отмена rejects it; the caller reads both values from the spin boxes after exec
 * returns. The fixed-size constraint makes the dialog take exactly its layout's size.
 */
#include "reports/integerintervalform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace kelpo {
namespace {

QSpinBox* makeSpin(QWidget* parent, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  // Both ends take the same range, 1 to INT_MAX. Nothing here ties the end value to the start
  // value.
  spin->setRange(1, std::numeric_limits<int>::max());
  spin->setValue(1);
  return spin;
}

}  // namespace

TIntegerIntervalForm::TIntegerIntervalForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("IntegerIntervalForm"));
  setWindowTitle(QStringLiteral("Задайте интервал"));

  cxLabel1 = new QLabel(QStringLiteral("Нач. значение"), this);
  cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
  cxSpinEdit1 = makeSpin(this, "cxSpinEdit1");
  cxLabel2 = new QLabel(QStringLiteral("Кон. значение"), this);
  cxLabel2->setObjectName(QStringLiteral("cxLabel2"));
  cxSpinEdit2 = makeSpin(this, "cxSpinEdit2");
  cxLabel1->setBuddy(cxSpinEdit1);
  cxLabel2->setBuddy(cxSpinEdit2);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  cxButton1 = new QPushButton(QStringLiteral("OK"), Panel1);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  // As the default button, OK is pressed by Enter from either spin box.
  cxButton1->setDefault(true);
  // Closing without a choice must run no report.
  cxButton2 = new QPushButton(QStringLiteral("Отмена"), Panel1);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->addStretch();
  buttons->addWidget(cxButton1);
  buttons->addWidget(cxButton2);
  buttons->addStretch();

  auto* edits = new QGridLayout;
  edits->addWidget(cxLabel1, 0, 0);
  edits->addWidget(cxLabel2, 0, 1);
  edits->addWidget(cxSpinEdit1, 1, 0);
  edits->addWidget(cxSpinEdit2, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(edits);
  layout->addWidget(Panel1);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(cxButton1, &QPushButton::clicked, this, &TIntegerIntervalForm::cxButton1Click);
  // Отмена goes straight to reject, which gives the same result as Esc or the frame's close
  // button.
  connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
}

// OK only accepts. The two values stay in the spin boxes for the caller to read.
void TIntegerIntervalForm::cxButton1Click() { accept(); }

}  // namespace kelpo
