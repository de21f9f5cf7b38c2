#pragma once
// The progress window of a report's pages being made for print: the pages made so far, the time
// left (estimated from the rows laid out so far) and "Отмена", which stops the work at once.
// exec() returns Accepted when the PDF is whole; Rejected when the work failed (the maker's
// Error says why) or was cancelled (Esc and the window's close button cancel too).
// User-interface thread only.
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelpo {

class TReportPdfMaker;

class TReportPrintProgress : public QDialog {
  Q_OBJECT
 public:
  TReportPrintProgress(TReportPdfMaker* maker, QWidget* parent);

  // Starts the maker and waits for it.
  int exec() override;
  void reject() override;

  // "Осталось около 3 мин", "Осталось около 40 с" for seconds left.
  static QString TimeLeftText(double seconds);

  QLabel* PagesLabel = nullptr;  // "Подготовлено страниц: N"
  QLabel* TimeLabel = nullptr;   // the time left
  QProgressBar* Bar = nullptr;
  QPushButton* CancelBtn = nullptr;  // "Отмена"

 private:
  void ShowProgress(int pages, int rows, int rowsInAll);

  TReportPdfMaker* maker_;
  QElapsedTimer clock_;
};

}  // namespace kelpo
