#pragma once
// "Задайте интервал": asks for the two ends of an interval of whole numbers that a report's
// parameters call for. Created for each use, shown modally, freed after it closes; closing it
// by its frame, Esc or "Отмена" cancels the report.
#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace kelpo {

class TIntegerIntervalForm : public QDialog {
  Q_OBJECT
 public:
  explicit TIntegerIntervalForm(QWidget* owner);

  QWidget* Panel1;          // the bottom panel
  QPushButton* cxButton1;   // "OK"
  QPushButton* cxButton2;   // "Отмена"
  QSpinBox* cxSpinEdit1;    // the start, from 1, no upper limit
  QLabel* cxLabel1;
  QSpinBox* cxSpinEdit2;    // the end, from 1, no upper limit
  QLabel* cxLabel2;

  void cxButton1Click();
};

}  // namespace kelpo
