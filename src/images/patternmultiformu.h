#pragma once
// "Задайте шаблон для загрузки": the batch load by pattern. Below a root folder each archival
// file has a folder named by a pattern of its number; the dialog takes the records of its
// dataset whose number lies between a start and an end number, in number order, and adds the
// known files of each folder as new pages of the record, after its last page (TBatchRun). The
// dialog stays modal with its fields off while a run goes on; "Отмена", the close box and the
// program's end stop it after the page in hand. An error ends the run with a message naming it
// and leaves the dialog usable.
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kelpo {

namespace db {
class Dataset;
}
class TBatchRun;
class TKelpoImagesFrame;

class TPatternMultiForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPatternMultiForm(QWidget* owner);
  ~TPatternMultiForm() override;  // clears PatternMultiForm when it is this dialog

  db::Dataset* DataSet = nullptr;       // the records to walk: the strip's parent dataset
  TKelpoImagesFrame* Frame = nullptr;   // the strip that stores the pages

  QLineEdit* cxButtonEdit1 = nullptr;   // root folder
  QToolButton* BrowseBtn = nullptr;     // its button
  QSpinBox* cxSpinEdit1 = nullptr;      // first file number
  QSpinBox* cxSpinEdit2 = nullptr;      // last file number
  QSpinBox* cxSpinEdit3 = nullptr;      // zero count
  QLineEdit* cxTextEdit3 = nullptr;     // pattern
  QPushButton* cxButton1 = nullptr;     // "Начать"
  QPushButton* cxButton2 = nullptr;     // "Отмена"

  void FormCreate();
  void FormCloseQuery();
  void cxButtonEdit1PropertiesButtonClick();
  void cxButton1Click();
  void cxButton2Click();

  bool Running() const { return running_; }
  // Ends a run after the page in hand: "Отмена", the close box and the program's end.
  void RequestStop();

  // The report after a run: pages per record, records and files skipped, lines joined by "\r";
  // with "… и ещё N" when more lines were left out.
  static QString ReportText(const QStringList& lines, int more = 0);

 signals:
  // A record folder was listed: its files are read from now on.
  void FolderListed(const QString& folder);
  // A file of a record folder was handled (stored or skipped).
  void FileProcessed(const QString& path);

 protected:
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetRunning(bool running);
  // Throws when the run cannot begin or its ending fails; the caller names the error and
  // keeps the dialog open.
  void Run();
  void AfterRun();

  bool running_ = false;
  bool stopRequested_ = false;
  TBatchRun* run_ = nullptr;  // the run going on; owned by Run
};

// The dialog of the strips, created on first use (owned by the main window) and freed by the
// strip's destructor.
extern TPatternMultiForm* PatternMultiForm;

}  // namespace kelpo
