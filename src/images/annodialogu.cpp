/*
 * Builds the annotation dialog in code and binds its memo and navigator buttons to DataSource each
 * time it is shown. A field data link re-evaluates the buttons whenever the dataset's editing
 * state, activity or data changes, and button clicks act on the dataset and show any exception.
 * Every close goes through done(), which asks FormCloseQuery first, so pending typing is posted
 * and a failed post keeps the dialog open.
 */
#include "images/annodialogu.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/adbmemo.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

namespace {

// Null counts as not editing, so without a dataset the buttons stay disabled and closing goes
// ahead.
bool Editing(const db::Dataset* ds) {
  return ds && (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert);
}

}  // namespace

TAnnoDialog::TAnnoDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AnnoDialog"));
  setWindowTitle(QStringLiteral("Аннотация"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(595, 467);
  cxDBMemo1 = new TaDBMemo(this);
  cxDBMemo1->setObjectName(QStringLiteral("cxDBMemo1"));
  cxDBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  cxDBMemo1->SetDataField(QStringLiteral("ANNO"));
  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("Panel1"));
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(4, 4, 4, 4);
  // Each tool button hands itself to NavigatorClick, which tells the three actions apart by
  // pointer.
  auto addNav = [&](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(bottom);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    row->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, b] { NavigatorClick(b); });
    return b;
  };
  PostBtn = addNav("PostBtn", QStringLiteral("✓"), QStringLiteral("Сохранить"));
  CancelBtn = addNav("CancelBtn", QStringLiteral("✗"), QStringLiteral("Отменить"));
  RefreshBtn = addNav("RefreshBtn", QStringLiteral("↻"), QStringLiteral("Обновить"));
  row->addStretch(1);
  cxButton2 = new QPushButton(QStringLiteral("Закрыть"), bottom);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));
  row->addWidget(cxButton2);
  connect(cxButton2, &QPushButton::clicked, this, &TAnnoDialog::cxButton2Click);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(cxDBMemo1, 1);
  layout->addWidget(bottom);
  navLink_.OnEditingChange = [this] { UpdateNavigator(); };
  navLink_.OnActiveChange = [this] { UpdateNavigator(); };
  navLink_.OnDataChange = [this] { UpdateNavigator(); };
}

TAnnoDialog::~TAnnoDialog() {
  // Both are unbound from DataSource here, before the widgets and the link are destroyed.
  navLink_.SetSource(nullptr);
  cxDBMemo1->SetDataSource(nullptr);
}

void TAnnoDialog::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
}

void TAnnoDialog::FormActivate() {
  // Binding only when the source differs lets a repeated show keep the existing binding.
  if (cxDBMemo1->DataSource() != DataSource) cxDBMemo1->SetDataSource(DataSource);
  if (navLink_.GetDataSource() != DataSource) navLink_.SetSource(DataSource);
  UpdateNavigator();
  cxDBMemo1->setFocus();
}

void TAnnoDialog::UpdateNavigator() {
  const db::Dataset* ds = DataSource ? DataSource->DataSet() : nullptr;
  const bool active = ds && ds->Active();
  PostBtn->setEnabled(Editing(ds));
  CancelBtn->setEnabled(Editing(ds));
  RefreshBtn->setEnabled(active && !Editing(ds));
}

void TAnnoDialog::NavigatorClick(QToolButton* button) {
  db::Dataset* ds = DataSource ? DataSource->DataSet() : nullptr;
  if (!ds || !ds->Active()) return;
  try {
    if (button == PostBtn && Editing(ds)) ds->Post();
    // Unlike Post and Refresh, Cancel does not recheck the state here; its button is enabled only
    // while editing.
    if (button == CancelBtn) ds->Cancel();
    if (button == RefreshBtn && !Editing(ds) && !ds->IsEmpty()) ds->Refresh();
  } catch (...) {
    KelpoApplication::ShowCurrentException();
  }
  // Runs after a failure too, so the buttons follow whatever state the dataset was left in.
  UpdateNavigator();
}

bool TAnnoDialog::FormCloseQuery() {
  db::Dataset* ds = DataSource ? DataSource->DataSet() : nullptr;
  if (!Editing(ds)) return true;
  try {
    ds->Post();
  } catch (...) {
    KelpoApplication::ShowCurrentException();
    return false;
  }
  return true;
}

void TAnnoDialog::done(int result) {
  // Accept, reject, Esc and the close button all end in done(), so returning early here keeps the
  // dialog open with its text.
  if (!FormCloseQuery()) return;
  QDialog::done(result);
}

void TAnnoDialog::cxButton2Click() { close(); }

}  // namespace kelpo
