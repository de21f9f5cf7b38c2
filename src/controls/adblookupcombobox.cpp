/*
 * Edits a key field through a reference book: the line edit shows the book entry whose key equals
 * the field, and a typed text is turned back into a key when the data link asks for an update. Two
 * links drive it: FDataLink to the bound record and FListLink to the book. ShowValue maps key to
 * text, and UpdateData maps text to key, either finding the entry or adding it. The drop-down is a
 * QListView popup over a dataset model, made on first use and discarded when the list source
 * changes. An event filter on the line edit and on the popup routes keys and focus loss.
 */
#include "controls/adblookupcombobox.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSizeGrip>
#include <QToolButton>
#include <memory>

#include "common/filetypes.h"
#include "spelling/spellchecker.h"
#include "controls/spravform.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/datasource.h"
#include "platform/db/dberror.h"
#include "platform/db/field.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

namespace {
// The drop-down is sized for this many rows before it scrolls; fewer entries make it shorter, down
// to one row.
constexpr int kDropDownRows = 8;
const QString kCircular = QStringLiteral("Circular datalinks are not allowed");
}  // namespace

TaDBLookupComboBox::TaDBLookupComboBox(QWidget* parent)
    : QWidget(parent),
      TCaptionLabel(this),
      FProperties(new TaLookupComboBoxProperties(this)),
      FEdit(new QLineEdit(this)) {
  FEdit->setObjectName(QStringLiteral("Edit"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FEdit, 1);
  const QList<TEditButton>& buttons = FProperties->Buttons();
  // Buttons take their index from Properties().Buttons(), so index 0 is the drop-down and the
  // click handler receives that same index.
  for (int i = 0; i < buttons.size(); ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("Button%1").arg(i));
    b->setIcon(buttons[i].Glyph);
    b->setToolTip(buttons[i].Hint);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this, i] { ButtonClick(i); });
    layout->addWidget(b);
    FButtons << b;
  }
  // Focus given to the widget passes to the line edit, so the edit's FocusOut is what ends typing.
  setFocusProxy(FEdit);
  setFocusPolicy(Qt::StrongFocus);

  FProperties->SetBoundDataSet([this] { return FDataLink.DataSet(); });
  connect(FProperties, &TaLookupComboBoxProperties::ListSourceChanged, this, [this] {
    // The popup's model belongs to the old source; the next DropDown builds a new popup for the
    // new one.
    delete FPopup;
    FPopup = nullptr;
    FListLink.SetSource(FProperties->ListSource());
  });
  FDataLink.OnDataChange = [this] { ShowValue(); };
  FDataLink.OnUpdateData = [this] { UpdateData(); };
  // A changed book may change the entry shown, but never what the user is typing.
  FListLink.OnDataChange = [this] {
    // FValidating is set while UpdateData may be adding an entry, so the book's own change does
    // not overwrite the editor before UpdateData shows the result itself.
    if (!FDataLink.IsModified() && !FValidating) ShowValue();
  };
  // textEdited fires for user typing only, not for ShowValue's setText, so showing a value never
  // marks the record modified.
  connect(FEdit, &QLineEdit::textEdited, this, [this] { FDataLink.UserChanged(false); });
  FEdit->installEventFilter(this);
  if (auto* s = SpellChecker()) s->attach(FEdit);
}

TaDBLookupComboBox::~TaDBLookupComboBox() = default;

void TaDBLookupComboBox::SetDataSource(db::DataSource* source) {
  // This is the reverse of the check in SetListSource: the book's dataset must not be the new
  // bound dataset or one of its masters.
  if (TaLookupComboBoxProperties::Circular(ListDataSet(), source ? source->DataSet() : nullptr))
    throw db::DbError(kCircular);
  FDataLink.SetSource(source);
}

QString TaDBLookupComboBox::Text() const { return FEdit->text(); }

void TaDBLookupComboBox::setReadOnly(bool on) {
  FReadOnly = on;
  FEdit->setReadOnly(on);
  // Only button 0, the drop-down, is disabled; the reference-book button stays usable.
  if (!FButtons.isEmpty()) FButtons[0]->setEnabled(!on);
  if (on) CloseUp();
}

db::Dataset* TaDBLookupComboBox::ListDataSet() const {
  db::DataSource* source = FProperties->ListSource();
  return source ? source->DataSet() : nullptr;
}

QString TaDBLookupComboBox::ListValue(int row, const QString& fieldName) const {
  db::Dataset* list = ListDataSet();
  return list->ValueAt(row, list->FieldByName(fieldName)).toString();
}

int TaDBLookupComboBox::RowOfKey(const QString& key) const {
  db::Dataset* list = ListDataSet();
  // An empty key (a NULL field) or a closed book finds no row, and nothing is fetched.
  if (key.isEmpty() || !list || !list->Active()) return -1;
  const db::Field* keyField = list->FindField(FProperties->KeyFieldNames());
  if (!keyField) return -1;
  // All rows are fetched first, so a key beyond the rows loaded so far is still found; a key
  // "ab12" matches a stored "AB12" because case is ignored.
  list->FetchAll();
  for (int row = 0; row < list->RowCount(); ++row)
    if (list->ValueAt(row, *keyField).toString().compare(key, Qt::CaseInsensitive) == 0) return row;
  return -1;
}

int TaDBLookupComboBox::RowOfText(const QString& text) const {
  db::Dataset* list = ListDataSet();
  // Unlike RowOfKey, a closed book is an error here, because a typed text cannot be resolved
  // without it; the DbError fails the update.
  if (!list || !list->Active())
    throw db::DbError(QStringLiteral("Справочник не открыт: текст «%1» нельзя проверить").arg(text));
  const db::Field& textField = list->FieldByName(FProperties->ListFieldName());
  // A book without its key field is refused before anything is added to it.
  list->FieldByName(FProperties->KeyFieldNames());
  // Only the Latin letters a-z are compared without case; Cyrillic letters compare exactly.
  const QString wanted = UpperLatin(text.trimmed());
  list->FetchAll();
  for (int row = 0; row < list->RowCount(); ++row)
    if (UpperLatin(list->ValueAt(row, textField).toString().trimmed()) == wanted) return row;
  return -1;
}

void TaDBLookupComboBox::ShowValue() {
  QString text;
  try {
    const db::Field* field = FDataLink.GetField();
    // A NULL field, or a key the book does not hold, leaves the editor empty.
    const int row = field && !field->IsNull() ? RowOfKey(field->AsString()) : -1;
    if (row >= 0) text = ListValue(row, FProperties->ListFieldName());
  } catch (const db::DbError&) {
    // The book cannot be read now (no such field, a lost connection): nothing to show.
  }
  if (text != FEdit->text()) FEdit->setText(text);
}

// The check of a typed text; runs as the link writes pending content (leaving the editor,
// Enter, before a post of the bound record).
void TaDBLookupComboBox::UpdateData() {
  // Without a bound field there is nothing to write, and the editor keeps what was typed.
  db::Field* field = FDataLink.GetField();
  if (!field) return;
  {
    // The rollback resets FValidating to false when the block ends, even if RowOfText or AddEntry
    // throws, so FListLink refreshes resume.
    QScopedValueRollback<bool> validating(FValidating, true);
    // Searched and stored trimmed, so that " Русский" finds "Русский" and adds nothing.
    const QString typed = FEdit->text().trimmed();
    if (typed.isEmpty()) {
      field->Clear();
    } else if (const int row = RowOfText(typed); row >= 0) {
      // The field stores the found row's key, not the typed text.
      field->SetAsString(ListValue(row, FProperties->KeyFieldNames()));
    } else if (FProperties->UseValidate()) {
      // With UseValidate off, an unknown text leaves the field unchanged, and the ShowValue below
      // puts the field's current entry back into the editor.
      field->SetAsString(AddEntry(typed));
    }
  }
  // An exception above skips this call, so a refused text stays in the editor.
  ShowValue();
}

QString TaDBLookupComboBox::AddEntry(const QString& text) {
  db::Dataset* list = ListDataSet();
  // Controls of the book are disabled while it is appended and posted; every exit path enables
  // them again.
  list->DisableControls();
  try {
    list->Append();
    list->FieldByName(FProperties->ListFieldName()).SetAsString(text);
    list->Post();
  } catch (...) {
    // No half-made entry stays behind in the book.
    try {
      // Only a row still being inserted is cancelled. Errors from Cancel are dropped, so the
      // exception rethrown is the original one.
      if (list->State() == db::DataSetState::Insert) list->Cancel();
    } catch (...) {
    }
    list->EnableControls();
    throw;
  }
  list->EnableControls();
  return list->FieldByName(FProperties->KeyFieldNames()).AsString();
}

void TaDBLookupComboBox::ValidateText() {
  // If nothing was typed since the last load, there is no lookup and no new entry.
  if (!FDataLink.IsModified()) return;
  try {
    // Errors here are shown, not passed up, since focus loss and Enter have no caller to handle
    // them.
    FDataLink.UpdateRecord();
  } catch (...) {
    KelpoApplication::ShowCurrentException();
  }
}

void TaDBLookupComboBox::ChooseRow(int row) {
  CloseUp();
  db::Dataset* list = ListDataSet();
  // The popup closes first, even when the row is refused. A row of -1 (no current index) or one
  // out of range does nothing.
  if (FReadOnly || !list || !list->Active() || row < 0 || row >= list->RowCount()) return;
  try {
    const QString key = ListValue(row, FProperties->KeyFieldNames());
    // When the record cannot be put into edit, the link is reset and the field keeps its value.
    if (!FDataLink.Edit()) {
      FDataLink.Reset();
      return;
    }
    FDataLink.GetField()->SetAsString(key);
  } catch (...) {
    KelpoApplication::ShowCurrentException();
  }
}

void TaDBLookupComboBox::ButtonClick(int index) {
  try {
    // The reference-book index is tested first, so it takes precedence if it is set to 0.
    if (index == FSpravButtonIndex) ShowSprav();
    else if (index == 0) DropDown();
  } catch (...) {
    KelpoApplication::ShowCurrentException();
  }
  // Emitted even after an error was shown, so listeners hear every press.
  emit FProperties->OnButtonClick(index);
}

void TaDBLookupComboBox::ShowSprav() {
  const db::Field* field = FDataLink.GetField();
  const QString key = field && !field->IsNull() ? field->AsString() : QString();
  bool known = false;
  try {
    // Only a key the book held before the window opened is checked afterwards; a DbError counts as
    // unknown.
    known = RowOfKey(key) >= 0;
  } catch (const db::DbError&) {
  }
  // The form is owned here. SpravForm, a QPointer, becomes nullptr once reset destroys the form.
  auto form = std::make_unique<TSpravForm>(window());
  SpravForm = form.get();
  form->SetCaption(EditLabel() ? EditLabel()->Caption() : QString());
  form->setFont(font());
  form->SetDataSource(FProperties->ListSource());
  if (!FProperties->ListColumns().isEmpty()) form->SetListField(FProperties->ListFieldName());
  form->resize(FSWidth, FSHeight);
  form->CountSQL = FCountSQL;
  form->ExistCountSQL = FExistCountSQL;
  // The window is modal: book entries may be added, changed or deleted before this returns.
  form->exec();
  form.reset();
  if (known) DropVanishedKey();
}

// The database forgets references to a deleted entry; the record on screen must not write
// the deleted key back: while it is being typed the field is cleared, else it is re-read.
void TaDBLookupComboBox::DropVanishedKey() {
  try {
    db::Field* field = FDataLink.GetField();
    if (!field || field->IsNull() || RowOfKey(field->AsString()) >= 0) return;
    db::Dataset* ds = FDataLink.DataSet();
    // While editing, clearing the field keeps the stale key out of the pending post; in browse
    // state the record is re-read only when the dataset has a refresh query.
    if (FDataLink.Editing()) field->Clear();
    else if (ds->State() == db::DataSetState::Browse && !ds->RefreshSQL().trimmed().isEmpty()) ds->Refresh();
  } catch (...) {
    KelpoApplication::ShowCurrentException();
  }
}

QListView* TaDBLookupComboBox::DropDownList() const { return FPopup && FPopup->isVisible() ? FPopup : nullptr; }

void TaDBLookupComboBox::DropDown() {
  db::Dataset* list = ListDataSet();
  // A read-only editor or a closed book opens no list.
  if (FReadOnly || !list || !list->Active()) return;
  if (!FPopup) {
    FPopup = new QListView(this);
    FPopup->setObjectName(QStringLiteral("DropDown"));
    // As a Qt::Popup the list is a top-level window that closes on an outside click; the event
    // filter receives its keys and resizes.
    FPopup->setWindowFlags(Qt::Popup);
    FPopup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FPopup->setUniformItemSizes(true);
    FPopupModel = new db::DatasetModel(FPopup);
    FPopupModel->SetDataSource(FProperties->ListSource());
    FPopup->setModel(FPopupModel);
    connect(FPopup, &QListView::clicked, this, [this](const QModelIndex& index) { ChooseRow(index.row()); });
    FPopup->installEventFilter(this);
  }
  // The grip sits in the list's corner; the list keeps the size the user dragged it to.
  if (FProperties->PopupSizeable() && !FPopup->findChild<QSizeGrip*>()) {
    auto* grip = new QSizeGrip(FPopup);
    grip->setObjectName(QStringLiteral("SizeGrip"));
    FPopup->setCornerWidget(grip);
    // The scroll bar stays on so its row holds the grip's corner; the height computed below adds
    // room for it.
    FPopup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }
  FPopupModel->SetColumns(FProperties->ListColumns());
  FPopup->setModelColumn(0);
  const db::Field* field = FDataLink.GetField();
  int row = -1;
  try {
    row = field && !field->IsNull() ? RowOfKey(field->AsString()) : -1;
  } catch (const db::DbError&) {
    // The list shows what it has.
  }
  // If the field's key is not found, no row is current, Enter passes row -1, and ChooseRow ignores
  // it.
  if (row >= 0) FPopup->setCurrentIndex(FPopupModel->index(row, 0));
  // A book just opened has fetched few of its entries: the list is measured on what it shows.
  while (FPopupModel->rowCount() < kDropDownRows && FPopupModel->canFetchMore({})) {
    const int fetched = FPopupModel->rowCount();
    FPopupModel->fetchMore({});
    // If a fetch adds no rows the model cannot grow, so the loop stops instead of spinning.
    if (FPopupModel->rowCount() == fetched) break;
  }
  // With 3 rows of 18 px and a 1 px frame the height is 3*18+2 = 56 px, plus the scroll bar when
  // it is on; 20 rows are capped at 8.
  const int rowHeight = qMax(FPopup->sizeHintForRow(0), fontMetrics().height() + 2);
  const int rows = qBound(1, FPopupModel->rowCount(), kDropDownRows);
  int height = rows * rowHeight + 2 * FPopup->frameWidth();
  if (FPopup->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    height += FPopup->horizontalScrollBar()->sizeHint().height();
  QSize size(width(), height);
  // A size the user dragged to replaces the computed one, width included.
  if (FPopupSized.isValid()) size = FPopupSized;
  // Remembered so the Resize that setGeometry causes is not taken as the user's.
  FPopupPlaced = size;
  // The list is placed in screen coordinates just below the editor, with left edges aligned.
  FPopup->setGeometry(QRect(mapToGlobal(QPoint(0, this->height())), size));
  FPopup->show();
  FPopup->setFocus();
}

void TaDBLookupComboBox::CloseUp() {
  if (FPopup) FPopup->hide();
}

bool TaDBLookupComboBox::PopupEvent(QEvent* event) {
  // Only a size other than the one given here is the user's (the grip).
  if (event->type() == QEvent::Resize && FProperties->PopupSizeable() && FPopup->isVisible() &&
      FPopup->size() != FPopupPlaced)
    FPopupSized = FPopup->size();
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      ChooseRow(FPopup->currentIndex().row());
      return true;
    case Qt::Key_Tab:
      // Tab is consumed either way, so focus does not move on while the list is open.
      if (FProperties->PostPopupValueOnTab()) ChooseRow(FPopup->currentIndex().row());
      else CloseUp();
      return true;
    case Qt::Key_Escape:
      CloseUp();
      return true;
    default:
      return false;
  }
}

bool TaDBLookupComboBox::eventFilter(QObject* watched, QEvent* event) {
  // The popup may be null before the first DropDown, hence the check.
  if (FPopup && watched == FPopup) return PopupEvent(event);
  if (watched != FEdit) return false;
  if (event->type() == QEvent::FocusOut) {
    // The drop-down list and another window taking the focus do not end the typing.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Other focus losses, such as Tab or a click on another control, check the typed text now.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) ValidateText();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
      DropDown();
      return true;
    }
    // Enter checks the text but is not consumed, so the line edit still receives it.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ValidateText();
  }
  return false;
}

}  // namespace kelpo
