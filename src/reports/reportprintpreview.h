#pragma once
// The print preview of a report: its PDF in a page view that draws only the pages in sight and
// keeps only those near them, so that a report of thousands of pages costs no more memory than
// one of a few. The page box goes to a page by its number. "Печать…"
// asks for the printer (or "Печать в файл (PDF)"), copies, page range and duplex, and sends
// the same PDF there: what the preview shows is what is printed. User-interface thread only.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPdfDocument;
class QPushButton;
class QSpinBox;

namespace kelpo {

class TReportPagesView;

class TReportPrintPreview : public QDialog {
  Q_OBJECT
 public:
  // pdf stays the caller's; title names the job in the printer's queue.
  TReportPrintPreview(const QString& pdf, const QString& title, QWidget* parent);
  ~TReportPrintPreview() override;

  // False when the PDF could not be read (the user has been told by Open).
  bool Open();
  int PageCount() const;

  TReportPagesView* View = nullptr;
  QPushButton* PrintBtn = nullptr;  // "Печать…"
  QPushButton* CloseBtn = nullptr;  // "Закрыть"
  QComboBox* ZoomBox = nullptr;     // "По ширине" / "Страница целиком"
  QSpinBox* PageBox = nullptr;      // "Страница" n: typing a number goes to that page
  QLabel* PageLabel = nullptr;      // "из N"

  // Asks for the choices and prints; the preview closes once the job has gone.
  void PrintBtnClick();

 private:
  void ShowCurrentPage();

  QString pdf_;
  QString title_;
  QPdfDocument* document_ = nullptr;
};

// Writes a copy of the file source to target (replacing it only once the copy is whole); false
// with the Russian reason in error.
bool WriteFileCopy(const QString& source, const QString& target, QString& error);

}  // namespace kelpo
