#pragma once
// "Отчёт": the modal, maximised window that shows a finished HTML report (a template's page
// or a list's export) and lets the user save it with its pictures, open it in the web browser
// or the word processor, print it through a preview and edit it in place (design mode).
//
// Each opener creates the window (owned by the main window, held in ReportForm), calls
// ShowFile, runs exec() and deletes the window (which then clears ReportForm); creating and
// closing it empty the private temporary folder. User-interface thread only.
#include <QDialog>
#include <QString>

class QCheckBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QUrl;
class QWebEngineView;

namespace kelpo {

class TReportForm : public QDialog {
  Q_OBJECT
 public:
  explicit TReportForm(QWidget* owner);
  ~TReportForm() override;

  // The full path of the HTML file shown.
  QString FileName;
  // How saving and opening treat the report: true, the report is the file FileName with its
  // pictures beside it (the program's own reports); false, the shown document is written out
  // with its pictures downloaded. Taken at creation from the report frame (SetReportFrameKelpo).
  bool Kelpo = false;

  QPushButton* cxButton1;  // "Сохранить"
  QPushButton* cxButton2;  // "Закрыть"
  QPushButton* cxButton3;  // open in the system's web browser
  QPushButton* cxButton4;  // "Печать"
  QPushButton* cxButton5;  // open in the word processor; disabled when none is installed
  QCheckBox* cxCheckBox1;  // "Режим дизайнера"
  QWebEngineView* Browser;
  QLabel* EngineNotice;  // says so when the web engine cannot show the report
  QFileDialog* SaveDialog;

  // Sets FileName and loads that local file into the browser.
  void ShowFile(const QString& fileName);
  // Sets FileName to address (a page of the report server) and loads it.
  void ShowAddress(const QUrl& address);

  // Writes the shown document to path, under the wait window (see Kelpo). With Kelpo false the
  // pictures are downloaded beside it (the user is asked once before files are replaced, and
  // told how many could not be fetched). False when nothing was written: the user has been
  // told, or refused to replace the pictures.
  bool SaveHtml(const QString& path);
  // A new file name in the private temporary folder: lower-cased "{GUID}.html".
  static QString GetTempHtml();
  // A picture link of the document as an address to download (see IsLocalServer).
  static QString ParseLink(const QString& Src);
  // The word processor the report can be opened in; empty when none is installed
  // (kelpo::OfficeProgram, shared with the office attachment viewer).
  static QString OfficeProgram();

  void FormCreate();
  void BrowserLoadStarted();
  void BrowserLoadFinished();
  void cxButton1Click();
  void cxButton2Click();
  void cxButton3Click();
  void cxButton4Click();
  void cxButton5Click();
  void cxCheckBox1Click();

 protected:
  // Every way of closing passes here: the temporary folder is emptied.
  void done(int result) override;

 private:
  void BuildForm();
  // The file handed to the browser or the word processor, outside what closing the window
  // deletes; empty when it could not be made (the user has been told).
  QString FileToOpen();
  // The browser's renderer did not start or ended abnormally: the user is told and may save
  // the report's file instead.
  void BrowserEngineEnded();
  // Copies the report's file (and with Kelpo its pictures) to path; false when the user has been
  // told why not.
  bool SaveReportFile(const QString& path);
  bool engineDown_ = false;
  bool loading_ = false;  // a load has started the wait window and not yet stopped it
};

// The report frame (frame code 16) points here at its Kelpo flag when the main frame creates
// it, and withdraws it (nullptr) when it is destroyed; the report window copies the flag at
// creation, false while no report frame exists.
void SetReportFrameKelpo(const bool* flag);

}  // namespace kelpo
