#pragma once
// "Задайте шаблон для загрузки": the batch load by pattern. Below a root folder each archival
// file has a folder named by a pattern of its number; the dialog walks the files from a start
// to an end number and adds the known files of each folder as new pages of its record, after
// the record's last page. Workers read the files while the interface thread stores them; the
// dialog stays modal with its fields off, and "Отмена" stops after the current file.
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

  // The report after a run: pages per record, records and files skipped; at most kReportLines
  // lines, then "… и ещё N".
  static constexpr int kReportLines = 30;
  static QString ReportText(const QStringList& lines);

 signals:
  // A file of a record folder was handled (stored or skipped).
  void FileProcessed(const QString& path);

 protected:
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetRunning(bool running);
  void Run();

  bool running_ = false;
  bool cancel_ = false;
};

// The dialog of the strips, created on first use (owned by the main window) and freed by the
// strip's destructor.
extern TPatternMultiForm* PatternMultiForm;

}  // namespace kelpo
