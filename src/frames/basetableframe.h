#pragma once
// The list frame: a read-only grid over its dataset with buttons to the first and last record
// and by pages, to add, delete and clear, to refresh and to export; a status line with the
// record count and the current record number; sorting by a header click, done by the database
// server. The lists of files, documents and catalogue cards derive from it; each adds its grid
// columns and its own AppendBtnClick and grid double click (Table->OnDblClick).
//
// User-interface thread only.
#include <QString>
#include <functional>

#include "frames/basepanelframe.h"
#include "frames/buttonsstate.h"

class QLabel;
class QPushButton;

namespace kelpo {

class TGridView;
class TPatternLabel;

class TBaseTableFrame : public TBasePanelFrame {
  Q_OBJECT
 public:
  // The report window as Export uses it: runs with owner as the window's owner. It creates the
  // window (which empties the temporary folder), calls makeFile for the file to show, shows it
  // modally and frees the window. The program's main window plugs the report window in.
  using ReportWindowRunner = std::function<void(QWidget* owner, const std::function<QString()>& makeFile)>;
  static void SetReportWindowRunner(ReportWindowRunner runner);

  explicit TBaseTableFrame(QWidget* owner);

  QPushButton* FirstBtn = nullptr;
  QPushButton* PrevPageBtn = nullptr;
  QPushButton* NextPageBtn = nullptr;
  QPushButton* LastBtn = nullptr;
  QPushButton* AppendBtn = nullptr;
  QPushButton* DelBtn = nullptr;
  QLabel* TopPanel = nullptr;
  QFrame* ButtonPanel = nullptr;  // an empty bar under the title for the lists' filter controls
  QFrame* StatusPanel = nullptr;
  QLabel* LockPic = nullptr;
  QPushButton* RefreshBtn = nullptr;
  TGridView* Table = nullptr;
  QPushButton* ExportBtn = nullptr;
  QPushButton* ClearBtn = nullptr;
  TPatternLabel* SLabel = nullptr;

  bool LockOrder = false;  // header clicks do not sort
  TButtonsState ButStates;

  Kind FrameKind() const override { return Kind::Table; }

  // The order clause for a click on the column of Field: Field, with " desc" when Desc.
  virtual QString GridFieldToSortField(const QString& Field, bool Desc);
  virtual void CalcButtonStates();

  void UpdateButtons() override;
  void ShowFrame() override;
  void ExecuteQuery() override;
  void FrameResize() override;

  virtual void FirstBtnClick();
  virtual void LastBtnClick();
  // Nothing here: each list adds its own kind of record.
  virtual void AppendBtnClick() {}
  virtual void PrevPageBtnClick();
  virtual void NextPageBtnClick();
  virtual void DelBtnClick();
  virtual void RefreshBtnClick();
  virtual void ClearBtnClick();
  virtual void ExportBtnClick();
  // Enter stands for a double click on the row.
  void TableKeyDown(int key);
  // Sorts the list on the server by the clicked column. When the sorted list cannot be read,
  // the user is told, the previous order comes back and the list is read again.
  void TableColumnHeaderClick(int column, bool descending);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MovePage(int direction);
  // Sets the order of the select: its "ORDERBY" parameter when it has one, else its ORDER BY.
  void SetOrder(const QString& clause);
  QString CurrentOrder();
};

}  // namespace kelpo
