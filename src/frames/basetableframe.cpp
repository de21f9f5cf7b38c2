/*
 * Builds the list frame's bars, buttons, status line and grid, and routes every bottom button
 * through its virtual handler. UpdateButtons first derives ButStates from the dataset's state and
 * position in CalcButtonStates, then copies those states onto the widgets and the record number.
 * ShowFrame lets the base open the dataset, then binds the grid to the source and counts the
 * records. Export goes through one runner shared by all list frames, which SetReportWindowRunner
 * fills. A header click changes the select's order and reopens the dataset, falling back to the
 * previous order when that fails.
 */
#include "frames/basetableframe.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/patternlabel.h"
#include "controls/waitguard.h"
#include "data/basedm.h"
#include "frames/controlsoff.h"
#include "frames/framewidgets.h"
#include "frames/gridtohtml.h"
#include "frames/gridview.h"
#include "frames/recordcounter.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

// A function-local static, made on first use. It is empty until SetReportWindowRunner fills it,
// and ExportBtnClick throws while it is empty.
TBaseTableFrame::ReportWindowRunner& Runner() {
  static TBaseTableFrame::ReportWindowRunner runner;
  return runner;
}

const QString kOrderParam = QStringLiteral("ORDERBY");

}  // namespace

void TBaseTableFrame::SetReportWindowRunner(ReportWindowRunner runner) { Runner() = std::move(runner); }

TBaseTableFrame::TBaseTableFrame(QWidget* owner) : TBasePanelFrame(owner) {
  // The four glyph buttons sit 30 apart at x 5 to 95. The text buttons are each 100 wide, from x
  // 130 up to 630.
  FirstBtn = MakeGlyphButton(BottomPanel, "FirstBtn", 5, Glyph::First, QStringLiteral("В начало списка"));
  PrevPageBtn = MakeGlyphButton(BottomPanel, "PrevPageBtn", 35, Glyph::PriorPage, QStringLiteral("На страницу назад"));
  NextPageBtn = MakeGlyphButton(BottomPanel, "NextPageBtn", 65, Glyph::NextPage, QStringLiteral("На страницу вперёд"));
  LastBtn = MakeGlyphButton(BottomPanel, "LastBtn", 95, Glyph::Last, QStringLiteral("В конец списка"));
  AppendBtn = MakePanelButton(BottomPanel, "AppendBtn", 130, 100, QStringLiteral("Добавить"),
                              QStringLiteral("Добавить Ctrl+Ins"));
  DelBtn = MakePanelButton(BottomPanel, "DelBtn", 230, 100, QStringLiteral("Удалить"),
                           QStringLiteral("Удалить Ctrl+Del"));
  RefreshBtn = MakePanelButton(BottomPanel, "RefreshBtn", 330, 100, QStringLiteral("Обновить"),
                               QStringLiteral("Обновить"));
  ClearBtn = MakePanelButton(BottomPanel, "ClearBtn", 430, 100, QStringLiteral("Очистить"),
                             QStringLiteral("Очистить таблицу"));
  // The initial states set at the end of the constructor leave out ClearBtn, so it stays off until
  // CalcButtonStates decides.
  ClearBtn->setEnabled(false);
  ExportBtn = MakePanelButton(BottomPanel, "ExportBtn", 530, 100, QStringLiteral("Экспорт"), QStringLiteral("Экпорт"));

  TopPanel = MakeTopPanel(this, QStringLiteral("--- Список ---"));
  ButtonPanel = new QFrame(this);
  ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
  ButtonPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ButtonPanel->resize(width(), 25);
  const StatusPanelParts status = MakeStatusPanel(this);
  StatusPanel = status.Panel;
  LockPic = status.LockPic;
  SLabel = status.Label;

  Table = new TGridView(this);
  // The frame watches the grid's key presses so that TableKeyDown sees Enter. The press still
  // reaches the grid, because eventFilter returns the base class's answer.
  Table->installEventFilter(this);

  using Handler = void (TBaseTableFrame::*)();
  const std::pair<QPushButton*, Handler> handlers[] = {
      {FirstBtn, &TBaseTableFrame::FirstBtnClick},       {PrevPageBtn, &TBaseTableFrame::PrevPageBtnClick},
      {NextPageBtn, &TBaseTableFrame::NextPageBtnClick}, {LastBtn, &TBaseTableFrame::LastBtnClick},
      {AppendBtn, &TBaseTableFrame::AppendBtnClick},     {DelBtn, &TBaseTableFrame::DelBtnClick},
      {RefreshBtn, &TBaseTableFrame::RefreshBtnClick},   {ClearBtn, &TBaseTableFrame::ClearBtnClick},
      {ExportBtn, &TBaseTableFrame::ExportBtnClick}};
  // Calls go through the member pointer, which dispatches virtually, so a list's own
  // AppendBtnClick or ExportBtnClick runs.
  for (const auto& [button, handler] : handlers)
    connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
  connect(Table, &TGridView::columnHeaderClicked, this, &TBaseTableFrame::TableColumnHeaderClick);

  ButStates.FirstBtn = ButStates.PrevPageBtn = ButStates.NextPageBtn = ButStates.LastBtn = true;
  ButStates.AppendBtn = ButStates.DelBtn = ButStates.RefreshBtn = ButStates.ExportBtn = true;
  FrameResize();
}

QString TBaseTableFrame::GridFieldToSortField(const QString& Field, bool Desc) {
  return Desc ? Field + QStringLiteral(" desc") : Field;
}

void TBaseTableFrame::CalcButtonStates() {
  TButtonsState& b = ButStates;
  const db::DataSetState state = DataSet ? DataSet->State() : db::DataSetState::Inactive;
  // Editing, inserting or a closed list turns off moving, adding and deleting. While editing,
  // Clear, Refresh and Export keep their last values.
  if (state != db::DataSetState::Browse) {
    b.FirstBtn = b.LastBtn = b.AppendBtn = b.DelBtn = b.PrevPageBtn = b.NextPageBtn = false;
    // A closed list has nothing to clear or export; Refresh stays, it opens the list again.
    if (state == db::DataSetState::Inactive) b.ClearBtn = b.ExportBtn = false;
    return;
  }
  // At the first record, First and PrevPage are off; at the last, Last and NextPage are off.
  b.FirstBtn = b.PrevPageBtn = !DataSet->Bof();
  b.LastBtn = b.NextPageBtn = !DataSet->Eof();
  b.AppendBtn = true;
  const bool rows = !DataSet->IsEmpty();
  // An empty open list keeps only Append enabled.
  b.DelBtn = b.ClearBtn = b.RefreshBtn = b.ExportBtn = rows;
}

void TBaseTableFrame::UpdateButtons() {
  CalcButtonStates();
  FirstBtn->setEnabled(ButStates.FirstBtn);
  PrevPageBtn->setEnabled(ButStates.PrevPageBtn);
  NextPageBtn->setEnabled(ButStates.NextPageBtn);
  LastBtn->setEnabled(ButStates.LastBtn);
  AppendBtn->setEnabled(ButStates.AppendBtn);
  DelBtn->setEnabled(ButStates.DelBtn);
  RefreshBtn->setEnabled(ButStates.RefreshBtn);
  ClearBtn->setEnabled(ButStates.ClearBtn);
  ExportBtn->setEnabled(ButStates.ExportBtn);
  // CalcButtonStates here never sets LockPic, so the picture shows whatever ButStates holds from
  // elsewhere.
  LockPic->setVisible(ButStates.LockPic);
  SLabel->SetParam(QStringLiteral("recn"), RecordNumberText(DataSet));
}

void TBaseTableFrame::ShowFrame() {
  TBasePanelFrame::ShowFrame();
  // The base ShowFrame has already opened the dataset, so the grid binds to an open source and the
  // count below can read it.
  Table->SetDataSource(DataSource);
  ExecuteQuery();
}

void TBaseTableFrame::ExecuteQuery() {
  if (!DataSet) return;
  ShowRecordCount(*SLabel, *DataSet);
  Table->RecordCountKnown();
}

void TBaseTableFrame::FrameResize() {
  TBasePanelFrame::FrameResize();
  // Table is made late in the constructor; a resize before that places only the bottom panel.
  if (!Table) return;
  PlaceTopAndStatus(this, TopPanel, StatusPanel, BottomPanel->height());
  ButtonPanel->setGeometry(0, TopPanel->height(), width(), ButtonPanel->height());
  const int top = TopPanel->height() + ButtonPanel->height();
  // qMax keeps the grid's height at zero or more when the frame is shorter than its bars.
  Table->setGeometry(0, top, width(),
                     qMax(0, height() - top - StatusPanel->height() - BottomPanel->height()));
}

void TBaseTableFrame::FirstBtnClick() {
  if (!DataSet) return;
  ControlsOff off(*DataSet);
  DataSet->First();
}

void TBaseTableFrame::LastBtnClick() {
  if (!DataSet) return;
  WaitGuard wait(AppWaitSplash());
  ControlsOff off(*DataSet);
  DataSet->Last();
}

void TBaseTableFrame::MovePage(int direction) {
  // Example: with 20 visible rows, PrevPage moves by -20 and NextPage by +20. A closed dataset
  // does not move.
  if (DataSet && DataSet->Active()) DataSet->MoveBy(direction * Table->VisibleRowCount());
}

void TBaseTableFrame::PrevPageBtnClick() { MovePage(-1); }

void TBaseTableFrame::NextPageBtnClick() { MovePage(+1); }

void TBaseTableFrame::DelBtnClick() {
  if (!DataSet || !AskBeforeDestroying(QStringLiteral("Удалить?"))) return;
  DataSet->Delete();
  ExecuteQuery();
}

void TBaseTableFrame::RefreshBtnClick() {
  if (!DataSet) return;
  if (BaseDM) {
    // The data module's hard refresh is used when there is one; without it the dataset is reopened
    // directly.
    BaseDM->HardRefresh(DataSet);
  } else {
    WaitGuard wait(AppWaitSplash());
    DataSet->Reopen();
  }
  ExecuteQuery();
}

void TBaseTableFrame::ClearBtnClick() {
  // The confirmation is asked once, then the rows are deleted one by one.
  if (!DataSet || !DataSet->Active() || !AskBeforeDestroying(QStringLiteral("Удалить все записи?"))) return;
  {
    WaitGuard wait(AppWaitSplash());
    // Deleting the last row steps back to the one before, so this empties the list.
    while (!DataSet->Eof()) DataSet->Delete();
  }
  ExecuteQuery();
}

void TBaseTableFrame::ExportBtnClick() {
  const ReportWindowRunner& runner = Runner();
  if (!runner) throw std::runtime_error("Окно отчёта недоступно: выгрузить список некуда.");
  bool controlsOff = false;
  // Undoes what makeFile did. It re-enables the controls only if makeFile disabled them, since the
  // runner can fail before calling it. It runs on both the normal path and the exception path.
  auto finish = [&] {
    ExportBusy = false;
    if (controlsOff) DataSet->EnableControls();
    ClearTempFolder();
  };
  try {
    // The runner calls this after creating the window. It empties the temporary folder again,
    // keeps the controls off while GridToHtml writes the grid, and returns the file name that
    // GridToHtml filled in.
    runner(window(), [&] {
      ClearTempFolder();
      if (DataSet) {
        DataSet->DisableControls();
        controlsOff = true;
      }
      ExportBusy = true;
      WaitGuard wait(AppWaitSplash());
      QString fileName;
      GridToHtml(*Table, fileName);
      return fileName;
    });
  } catch (...) {
    finish();
    // The error goes on to the caller after the cleanup.
    throw;
  }
  finish();
}

void TBaseTableFrame::TableKeyDown(int key) {
  // Enter does nothing on a list that has no double-click handler.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Table->OnDblClick) Table->OnDblClick(nullptr);
}

bool TBaseTableFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Table && event->type() == QEvent::KeyPress) TableKeyDown(static_cast<QKeyEvent*>(event)->key());
  return TBasePanelFrame::eventFilter(watched, event);
}

QString TBaseTableFrame::CurrentOrder() {
  // The ORDERBY parameter takes precedence over the ORDER BY clause, as in SetOrder, so the saved
  // order is put back the same way it was read.
  if (db::Param* p = DataSet->GetParams().Find(kOrderParam)) return p->Value().toString();
  return DataSet->OrderClause();
}

void TBaseTableFrame::SetOrder(const QString& clause) {
  if (db::Param* p = DataSet->GetParams().Find(kOrderParam)) {
    p->SetString(clause);
    return;
  }
  DataSet->SetOrderClause(clause);
}

void TBaseTableFrame::TableColumnHeaderClick(int column, bool descending) {
  if (LockOrder || !DataSet) return;
  QString failure;
  {
    WaitGuard wait(AppWaitSplash());
    ControlsOff off(*DataSet);
    const QString previous = CurrentOrder();
    // The new order applies on the next Open, so the dataset is closed before the order changes.
    DataSet->Close();
    SetOrder(GridFieldToSortField(Table->ColumnFieldName(column), descending));
    try {
      DataSet->Open();
      Table->SetSortIndicator(column, descending);
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what()) + QStringLiteral("\rОшибка сортировки списка!");
      SetOrder(previous);
      try {
        DataSet->Open();
      } catch (const std::exception& again) {
        failure += QStringLiteral("\r") + QString::fromUtf8(again.what()) + QStringLiteral("\rОшибка открытия таблицы!");
      }
    }
  }
  // The error is shown after the block, once the wait splash and ControlsOff have ended.
  if (!failure.isEmpty()) ShowError(failure);
}

}  // namespace kelpo
