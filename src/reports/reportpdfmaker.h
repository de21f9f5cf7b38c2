#pragma once
// The PDF of a report made in parts of bounded size: the document is cut between table rows
// (TReportParts on the shown page, TReportFileParts on its file), each part is laid out and printed to PDF by a web page of its own, whose
// renderer process ends with it, and the parts are joined with qpdf (TPdfJoin). The memory at
// any moment is that of one part, whatever the report's size; the work runs in the event loop,
// so that a progress window can show it and cancel it. The parts live in a folder of their own
// in the private temporary folder, gone when the work ends in any way. User-interface thread only.
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "reports/reportparts.h"

class QWebEnginePage;
class QWebEngineProfile;

namespace kelpo {

class TPdfJoin;

class TReportPdfMaker : public QObject {
  Q_OBJECT
 public:
  // source: where the parts come from; profile: the web engine profile of the pages that print
  // them; target: the PDF to write.
  TReportPdfMaker(std::unique_ptr<TPartSource> source, QWebEngineProfile* profile, const QString& target,
                  QObject* parent = nullptr);
  ~TReportPdfMaker() override;

  void Start();
  // Stops the work, removes the parts and the target; Finished(false) follows with no error.
  void Cancel();

  // Why the last run failed, in Russian; empty after success or cancelling.
  QString Error() const { return error_; }
  int Pages() const { return pages_; }

 signals:
  // pages made so far; rows of the report's tables laid out of rowsInAll.
  void Progress(int pages, int rows, int rowsInAll);
  void Finished(bool ok);

 private:
  void PlanMade(TPartSource::Plan plan);
  void NextPart();
  void PartReady(const QString& html, int rows);
  void PartPrinted(const QString& file, bool success);
  void Join();
  void Fail(const QString& error);
  void End(bool ok);
  void DropPrintPage();
  QString PartFile(int index, const char* suffix) const;

  std::unique_ptr<TPartSource> parts_;
  QWebEngineProfile* profile_;
  QString target_;
  QPageLayout layout_;
  QString folder_;       // the parts' folder, with a trailing "/"
  QStringList printed_;  // the parts' PDFs so far
  QWebEnginePage* printPage_ = nullptr;
  TPdfJoin* join_ = nullptr;
  QTimer partTimer_;     // a part the engine does not finish in time has failed
  int partCount_ = 0;
  int next_ = 0;
  int partRows_ = 0;
  int rows_ = 0;
  int rowsInAll_ = 0;
  int pages_ = 0;
  bool running_ = false;
  QString error_;
};

}  // namespace kelpo
