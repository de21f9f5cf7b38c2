/*
 * Builds and binds the field panels of archival files. CreateEditors makes one editor per listed
 * field from kFileFields with MakeFieldEditor; each editor is stored under its name as given and
 * looked up upper-cased. BindFields records each field's source in FSources. Attach binds the
 * editor to that source only while FAttached is set, which showEvent sets and hideEvent clears.
 * FrameResize fills the frame with Panel and hands the layout to the subclass's LayoutEditors.
 */
#include "catalogue/basedeloframe.h"

#include <QFrame>

#include "catalogue/fieldeditors.h"
#include "catalogue/formupkeep.h"
#include "controls/adbdateedit.h"
#include "controls/adblookupcombobox.h"
#include "platform/db/datasource.h"

namespace kelpo {
namespace {

using K = FieldEditorKind;

// Every field a file panel may show; a panel's layout sets the widths.
const FieldEditorLine kFileFields[] = {
    {"DNOM", "№ дела", K::Centred, 0, false},
    {"DLITER", "Литера", K::Centred, 0, false},
    {"DATE1", "Крайние даты документов", K::Centred, 0, false},
    {"DATE2", "-", K::Centred, 0, true},
    {"DATASORT", "Дата и время сорт.", K::DateTime, 0, false},
    {"IND", "Индекс", K::Text, 0, false},
    {"NAME", "Заголовок", K::Memo, 0, false},
    {"KOLLIST", "Кол. листов", K::Centred, 0, true},
    {"KOLPISEM", "Кол. писем", K::Centred, 0, true},
    {"KOLTELE", "Кол. телеграмм", K::Centred, 0, true},
    {"GPODLINNOST", "Подлинность / способ воспроизведения", K::Lookup, 0, false, 2,
     "select count(*) from sdelo where gpodlinnost=CHAR_TO_UUID(:GUID)"},
    {"GIZO", "ИЗО", K::Lookup, 0, false, 3, "select count(*) from lpdelo where gizo=CHAR_TO_UUID(:GUID)"},
    {"GLANGUAGE", "Иностранный язык", K::Lookup, 0, false, 1,
     "select count(*) from lpdelo where GLANGUAGE=CHAR_TO_UUID(:GUID)"},
    {"GMESTO", "Место создания", K::Lookup, 0, false, 5, "select count(*) from lpdelo where GMESTO=CHAR_TO_UUID(:GUID)"},
    {"GSOHRANNOST", "Сохранность", K::Lookup, 0, false, 6,
     "select count(*) from lpdelo where GSOHRANNOST=CHAR_TO_UUID(:GUID)"},
    {"GKODFOTO", "Код фото", K::Lookup, 0, false, 4, "select count(*) from lpdelo where GKODFOTO=CHAR_TO_UUID(:GUID)"},
    {"PRIM", "Примечание", K::Text, 0, false},
    {"COMMENT", "Комментарий", K::Text, 0, false},
};

// Linear search by exact name; nullptr for a field not in the table.
const FieldEditorLine* FindFileField(const QString& name) {
  for (const FieldEditorLine& f : kFileFields)
    if (name == QLatin1String(f.Field)) return &f;
  return nullptr;
}

// nullptr for an editor that is not data-bound and for a missing editor; Attach then does nothing.
TDataBinding* BindingOf(QWidget* editor) { return dynamic_cast<TDataBinding*>(editor); }

}  // namespace

TBaseDeloFrame::TBaseDeloFrame(QWidget* owner) : TBaseFrame(owner) {
  Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("Panel"));
}

void TBaseDeloFrame::CreateEditors(const QStringList& fields) {
  QWidget* previous = nullptr;
  for (const QString& name : fields) {
    const FieldEditorLine* f = FindFileField(name);
    // An unknown name gets no editor and no place in the tab order.
    if (!f) continue;
    QWidget* editor = MakeFieldEditor(Panel, *f);
    FEditors.insert(name, editor);
    FFieldNames << name;
    // The tab chain follows the order of the list.
    if (previous) QWidget::setTabOrder(previous, editor);
    previous = editor;
  }
  auto* date1 = qobject_cast<QLineEdit*>(Editor(QStringLiteral("DATE1")));
  auto* sort = qobject_cast<TaDBDateEdit*>(Editor(QStringLiteral("DATASORT")));
  // The sort-date rule is attached only when DATE1 is a line edit and DATASORT is a date edit.
  if (date1 && sort) AttachSortDateRule(date1, sort);
  // Laid out as soon as the editors exist, so an already sized panel places them at once.
  FrameResize();
}

QWidget* TBaseDeloFrame::FirstEditor() const {
  // The first listed field's editor; nullptr on a panel without editors.
  return FFieldNames.isEmpty() ? nullptr : Editor(FFieldNames.first());
}

TaDBLookupComboBox* TBaseDeloFrame::Lookup(const QString& field) const {
  return qobject_cast<TaDBLookupComboBox*>(Editor(field));
}

// Upper-cased like Editor; it reads FSources, so it answers while the panel is hidden too.
db::DataSource* TBaseDeloFrame::SourceOf(const QString& field) const { return FSources.value(field.toUpper()); }

// DS is not used here.
void TBaseDeloFrame::SetDataSource(db::DataSource*, db::Dataset* DSet) { DataSet = DSet; }

void TBaseDeloFrame::SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2) {
  // A missing source gives a null dataset.
  DataSet = DataSet2 = DataSource2 ? DataSource2->DataSet() : nullptr;
  DataSet1 = DataSource1 ? DataSource1->DataSet() : nullptr;
}

void TBaseDeloFrame::SetDS2(db::DataSource* DataSource1, db::DataSource* DataSource2) {
  SetDS(DataSource1, DataSource2);
}

void TBaseDeloFrame::BindFields(const QStringList& fields, db::DataSource* source, db::DataSource* other) {
  for (const QString& name : FFieldNames) {
    FSources.insert(name, fields.contains(name) ? source : other);
    Attach(name);
  }
}

void TBaseDeloFrame::Attach(const QString& field) {
  TDataBinding* binding = BindingOf(Editor(field));
  if (!binding) return;
  // While the panel is hidden, the wanted source is null, so the editor is released.
  db::DataSource* wanted = FAttached ? FSources.value(field) : nullptr;
  // Pending content is written by its own source before the editor lets it go.
  if (!wanted && binding->DataLink().IsModified()) return;
  // Set only when the source differs, so repeated show events leave bound editors alone.
  if (binding->DataSource() != wanted) binding->SetDataSource(wanted);
}

void TBaseDeloFrame::showEvent(QShowEvent* event) {
  TBaseFrame::showEvent(event);
  // The flag is set before attaching, so that Attach binds each editor to its recorded source.
  FAttached = true;
  for (const QString& name : FFieldNames) Attach(name);
}

void TBaseDeloFrame::hideEvent(QHideEvent* event) {
  TBaseFrame::hideEvent(event);
  FAttached = false;
  for (const QString& name : FFieldNames) Attach(name);
}

int TBaseDeloFrame::EditorHeight() const {
  QWidget* first = FirstEditor();
  // 22 pixels when there are no editors.
  return first ? first->sizeHint().height() : 22;
}

void TBaseDeloFrame::Put(const QString& field, int left, int top, int width) {
  // The width is at least 10 pixels; a field without an editor is ignored.
  if (QWidget* editor = Editor(field)) editor->setGeometry(left, top, qMax(10, width), EditorHeight());
}

void TBaseDeloFrame::FrameResize() {
  TBaseFrame::FrameResize();
  if (!Panel) return;
  Panel->setGeometry(rect());
  // Skipped until CreateEditors has made editors.
  if (!FFieldNames.isEmpty()) LayoutEditors(Panel->width(), Panel->height());
}

}  // namespace kelpo
