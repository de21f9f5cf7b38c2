#pragma once
// The report frame (frame code 16): a short list of reports for archival files (ReportType 1)
// or catalogue cards (ReportType 2), a preview of the chosen one in the frame's own browser,
// and "Отчёт", which shows the full report in the report window. Every report is a PHP
// template in Templates/ of the program folder, run over the open database file.
//
// Created once by the main frame, which sets Kelpo to true right after creating it.
// User-interface thread only.
#include <QString>

#include "frames/basepanelframe.h"

class QLabel;
class QPushButton;
class QTableWidget;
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

 private:
  void BindList(int reportType);
  // Runs the current row's template into the temporary folder and gives the page's file.
  // Empty when there is none: notice says why when the template is missing, else the
  // interpreter's failure has been shown.
  QString RunCurrent(bool preview, QString& notice);

  int boundType_ = 0;       // the list the grid shows: 0 none yet, 1 or 2
  int savedRow_[2] = {0, 0};  // the current row of each list while the other is shown
};

}  // namespace kelpo
