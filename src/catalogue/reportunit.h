#pragma once
// The report frame (frame code 16): a short list of reports for archival files (ReportType 1)
// or catalogue cards (ReportType 2), a preview of the chosen one in the frame's own browser,
// and "Отчёт", which shows the full report in the report window. Every report is a PHP
// template in Templates/ of the program folder, run over the open database file.
//
// Created once by the main frame, which sets Kelpo to true right after creating it. With Kelpo
// false (the full system) the list is MainDM's server report list for ReportType: a template of
// reports/ in the program folder when the server is local, else a page of the report server.
// User-interface thread only.
#include <QString>

#include "frames/basepanelframe.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QUrl;
class QWebEngineView;

namespace kelpo {

class TReportFrame : public TBasePanelFrame {
  Q_OBJECT
 public:
  explicit TReportFrame(QWidget* owner);
  ~TReportFrame() override;

  // This edition's report lists; false after creation. The report window reads it.
  bool Kelpo = false;

  QLabel* TopPanel = nullptr;
  QTableWidget* cxGrid1 = nullptr;  // one read-only column "Название отчёта"
  QLabel* EmptyLabel = nullptr;     // "Нет данных" over the grid while it has no rows
  QWebEngineView* Browser = nullptr;
  QPushButton* RepBtn = nullptr;      // "Отчёт"
  QPushButton* PreviewBtn = nullptr;  // "Обновить"

  // History buttons, the list for the current ReportType (its current row kept from the last
  // showing), then a new preview.
  void ShowFrame() override;
  void FrameResize() override;

  void RepBtnClick();
  void PreviewBtnClick();
  void cxGrid1DBTableView1CellClick();

  // The full path of the template of report id in list reportType (1 files, 2 cards); empty
  // for an id or list outside the tables.
  static QString TemplatePath(int reportType, int id);
  // The template of the grid's current row; empty when there is none.
  QString CurrentTemplate() const;

  // The heading of the server's report list for reportType; empty for a type without one.
  static QString ServerHeading(int reportType);
  // The local template of a server report: reports/ of the program folder + fname; empty
  // when fname would lead out of that folder.
  static QString ServerTemplatePath(const QString& fname);

 private:
  void BindList(int reportType);
  void BindServerList(int reportType);
  // Runs the current row's report and gives the page: a file of the temporary folder, or an
  // address of the report server. Empty when there is none: notice says why when the
  // template is missing; otherwise the user has seen the failure or cancelled.
  QUrl RunCurrent(bool preview, QString& notice);
  QUrl RunServerReport(bool preview, QString& notice);

  int boundType_ = 0;       // the list the grid shows: 0 none yet, 1 or 2
  int savedRow_[2] = {0, 0};  // the current row of each list while the other is shown
};

}  // namespace kelpo
