/*
 * Builds the reference-book dialog: a grid above a row of navigator tool buttons, a record-number
 * panel and a close button. A navigator click goes to DBGridNavigatorButtonsButtonClick, which
 * handles Delete, Post, Cancel and Refresh itself. Any other button falls through to
 * NavigatorAction. After every click UpdateNavigator re-enables the buttons from the dataset's
 * state. DataLink is attached on show and detached on close, and closing is refused while posting
 * a pending entry fails.
 */
#include "controls/spravform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/spravgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

namespace {

struct NavigatorButtonInfo {
  const char* name;
  const char* hint;  // empty: the button is not shown
  QStyle::StandardPixmap icon;
};

// In the order of TNavigatorButton.
const NavigatorButtonInfo kNavigator[nbCount] = {
    {"nbFirst", "В начало списка", QStyle::SP_MediaSkipBackward},
    {"nbPriorPage", "Предыдущая страница", QStyle::SP_MediaSeekBackward},
    {"nbPrior", "Назад", QStyle::SP_ArrowLeft},
    {"nbNext", "Вперёд", QStyle::SP_ArrowRight},
    {"nbNextPage", "Следующая страница", QStyle::SP_MediaSeekForward},
    {"nbLast", "В конец списка", QStyle::SP_MediaSkipForward},
    {"nbInsert", "Добавить", QStyle::SP_FileDialogNewFolder},
    {"nbDelete", "Удалить", QStyle::SP_TrashIcon},
    {"nbEdit", "", QStyle::SP_FileDialogDetailedView},
    {"nbPost", "Сохранить", QStyle::SP_DialogApplyButton},
    {"nbCancel", "Отмена", QStyle::SP_DialogCancelButton},
    {"nbRefresh", "Обновить", QStyle::SP_BrowserReload},
};

// True while the dataset holds an unposted edit or insert; false when there is no dataset.
bool Editing(const db::Dataset* ds) {
  return ds && (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert);
}

QLabel* NewLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

TSpravForm::TSpravForm(QWidget* owner) : QDialog(owner), FGrid(new TSpravGrid(this)) {
  setObjectName(QStringLiteral("SpravForm"));
  setWindowFlag(Qt::Tool);
  setWindowTitle(QStringLiteral("Справочник"));

  auto* navigator = new QWidget(this);
  navigator->setObjectName(QStringLiteral("DBGridNavigator"));
  auto* navLayout = new QHBoxLayout(navigator);
  navLayout->setContentsMargins(0, 0, 0, 0);
  navLayout->setSpacing(1);
  for (int i = 0; i < nbCount; ++i) {
    auto* b = new QToolButton(navigator);
    b->setObjectName(QString::fromLatin1(kNavigator[i].name));
    b->setToolTip(QString::fromUtf8(kNavigator[i].hint));
    b->setIcon(style()->standardIcon(kNavigator[i].icon));
    b->setFocusPolicy(Qt::NoFocus);
    // The nbEdit entry has an empty hint, so its button is built but stays hidden.
    b->setVisible(*kNavigator[i].hint != '\0');
    // i is captured by value, so each button reports its own index.
    connect(b, &QToolButton::clicked, this, [this, i] { NavigatorClicked(i); });
    navLayout->addWidget(b);
    FNavButtons[i] = b;
  }
  navLayout->addStretch();

  FCountPanel = new QWidget(this);
  FCountPanel->setObjectName(QStringLiteral("CountPanel"));
  auto* countLayout = new QHBoxLayout(FCountPanel);
  countLayout->setContentsMargins(4, 0, 4, 0);
  countLayout->addWidget(NewLabel("cxLabel3", QStringLiteral("№ записи:"), FCountPanel));
  FRecNoLabel = NewLabel("cxLabel4", QStringLiteral("0"), FCountPanel);
  countLayout->addWidget(FRecNoLabel);
  countLayout->addSpacing(12);
  countLayout->addWidget(NewLabel("cxLabel1", QStringLiteral("Всего:"), FCountPanel));
  countLayout->addWidget(NewLabel("cxLabel2", QStringLiteral("0"), FCountPanel));
  countLayout->addStretch();

  FPanel1 = new QWidget(this);
  FPanel1->setObjectName(QStringLiteral("Panel1"));
  auto* panelLayout = new QHBoxLayout(FPanel1);
  FBitBtn1 = new QPushButton(QStringLiteral("Закрыть"), FPanel1);
  FBitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  FBitBtn1->setAutoDefault(false);
  panelLayout->addWidget(FBitBtn1, 0, Qt::AlignCenter);
  connect(FBitBtn1, &QPushButton::clicked, this, &TSpravForm::BitBtn1Click);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(FGrid, 1);
  layout->addWidget(navigator);
  layout->addWidget(FCountPanel);
  layout->addWidget(FPanel1);
  resize(462, 436);

  // FormCreate: the data link tells the window of the book's changes while it is visible.
  DataLink = std::make_unique<TFieldDataLink>();
  // A data change refreshes the record number only while the window is visible, but the navigator
  // every time.
  DataLink->OnDataChange = [this] {
    if (isVisible()) UpdateButtons();
    UpdateNavigator();
  };
  DataLink->OnUpdateData = [this] {
    if (isVisible()) UpdateButtons();
  };
  DataLink->OnEditingChange = [this] { UpdateNavigator(); };
}

TSpravForm::~TSpravForm() = default;

void TSpravForm::SetCaption(const QString& caption) {
  setWindowTitle(QStringLiteral("Справочник \"%1\"").arg(caption));
}

void TSpravForm::SetDataSource(db::DataSource* source) {
  FGrid->SetDataSource(source);
  UpdateNavigator();
}

void TSpravForm::SetListField(const QString& fieldName) { FGrid->SetField(fieldName); }

db::Dataset* TSpravForm::BookDataSet() const {
  db::DataSource* source = FGrid->DataSource();
  return source ? source->DataSet() : nullptr;
}

void TSpravForm::UpdateButtons() {
  // With no dataset the label keeps its last number.
  if (const db::Dataset* ds = BookDataSet()) FRecNoLabel->setText(QString::number(ds->RecNo()));
}

// Runs on every show and after each handled button, re-pointing DataLink at whatever source the
// grid has at that moment.
void TSpravForm::ExecuteQuery() { DataLink->SetSource(FGrid->DataSource()); }

void TSpravForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only shows made by the program, not ones sent by the window system, run FormShow.
  if (!event->spontaneous()) FormShow();
}

void TSpravForm::FormShow() {
  FCountPanel->setVisible(!CountSQL.isEmpty());
  UpdateButtons();
  ExecuteQuery();
  UpdateNavigator();
}

// What the navigator allows, as its own buttons show it.
void TSpravForm::UpdateNavigator() {
  const db::Dataset* ds = BookDataSet();
  const bool active = ds && ds->Active();
  const bool editing = Editing(ds);
  // Without an active dataset both ends count as reached, so every move is disabled. The last row
  // counts only once all rows are fetched, so the forward moves stay enabled while more rows may
  // come.
  const bool atFirst = !active || ds->CurrentRow() <= 0;
  const bool atLast = !active || (ds->AllFetched() && ds->CurrentRow() >= ds->RowCount() - 1);
  // In TNavigatorButton order: three backward moves, then three forward ones. Insert needs insert
  // SQL, and Delete needs a row and delete SQL. Edit needs an idle, modifiable, non-empty dataset.
  // Post and Cancel need an open edit, and Refresh needs an active dataset.
  const bool enabled[nbCount] = {
      !atFirst, !atFirst, !atFirst, !atLast, !atLast, !atLast,
      active && !ds->InsertSQL().trimmed().isEmpty(),
      active && !ds->IsEmpty() && !ds->DeleteSQL().trimmed().isEmpty(),
      active && !editing && ds->CanModify() && !ds->IsEmpty(),
      editing, editing, active,
  };
  for (int i = 0; i < nbCount; ++i) FNavButtons[i]->setEnabled(enabled[i]);
}

void TSpravForm::NavigatorClicked(int buttonIndex) {
  // An exception from either handler is shown to the user, and the navigator is still updated
  // afterwards.
  try {
    bool done = false;
    DBGridNavigatorButtonsButtonClick(buttonIndex, done);
    if (!done) NavigatorAction(buttonIndex);
  } catch (...) {
    KelpoApplication::ShowCurrentException();
  }
  UpdateNavigator();
}

void TSpravForm::DBGridNavigatorButtonsButtonClick(int buttonIndex, bool& done) {
  db::Dataset* ds = BookDataSet();
  if (!ds) return;
  switch (buttonIndex) {
    case nbDelete:
      // A cell being typed is dropped before the question, and the entry is deleted only on a yes.
      FGrid->DiscardEdit();
      if (AskBeforeDestroying(QStringLiteral("Удалить?"))) ds->Delete();
      break;
    case nbPost:
      FGrid->CommitEdit();
      // Post runs only if the dataset is still in edit or insert after the grid's edit is
      // committed.
      if (Editing(ds)) ds->Post();
      break;
    case nbCancel:
      FGrid->DiscardEdit();
      ds->Cancel();
      break;
    case nbRefresh:
      FGrid->CommitEdit();
      ds->Refresh();
      break;
    // Every other button leaves done false, so NavigatorAction handles it.
    default:
      return;
  }
  done = true;
  UpdateButtons();
  ExecuteQuery();
}

// The navigator's own actions; a cell being typed goes into the dataset first.
void TSpravForm::NavigatorAction(int buttonIndex) {
  db::Dataset* ds = BookDataSet();
  if (!ds) return;
  FGrid->CommitEdit();
  switch (buttonIndex) {
    case nbFirst: ds->First(); break;
    // Page moves go by the grid's row count per page.
    case nbPriorPage: ds->MoveBy(-FGrid->PageRows()); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbNextPage: ds->MoveBy(FGrid->PageRows()); break;
    case nbLast: ds->Last(); break;
    case nbInsert:
      ds->Insert();
      // Insert and Edit then open the grid's editor on the current row.
      FGrid->EditCurrent();
      break;
    case nbEdit:
      ds->Edit();
      FGrid->EditCurrent();
      break;
    default: break;
  }
}

void TSpravForm::BitBtn1Click() { accept(); }

bool TSpravForm::FormCloseQuery() {
  FGrid->CommitEdit();
  db::Dataset* ds = BookDataSet();
  // With nothing pending, or no dataset at all, closing goes ahead.
  if (!Editing(ds)) return true;
  try {
    ds->Post();
  } catch (...) {
    KelpoApplication::ShowCurrentException();
    // Returning false makes done leave the dialog open.
    return false;
  }
  return true;
}

void TSpravForm::done(int result) {
  // accept and reject both end here, so a failed post stops the close before DataLink is detached.
  if (!FormCloseQuery()) return;
  DataLink->SetSource(nullptr);
  QDialog::done(result);
}

}  // namespace kelpo
