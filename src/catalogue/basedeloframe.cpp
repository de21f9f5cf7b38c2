#include "catalogue/basedeloframe.h"

#include <QFrame>

#include "catalogue/formupkeep.h"
#include "controls/adbdateedit.h"
#include "controls/adbedit.h"
#include "controls/adblookupcombobox.h"
#include "controls/adbmemo.h"
#include "platform/db/datasource.h"

namespace kelpo {
namespace {

enum class EditorKind { Text, Centred, Memo, DateTime, Lookup };

struct FileField {
  const char* Name;
  const char* Caption;
  EditorKind Kind;
  bool LabelLeft;
  int Book;                 // reference book 1 to 6 of a lookup
  const char* ExistCount;   // how many records use an entry of the book
};

// Every field a file panel may show.
const FileField kFileFields[] = {
    {"DNOM", "№ дела", EditorKind::Centred, false, 0, nullptr},
    {"DLITER", "Литера", EditorKind::Centred, false, 0, nullptr},
    {"DATE1", "Крайние даты документов", EditorKind::Centred, false, 0, nullptr},
    {"DATE2", "-", EditorKind::Centred, true, 0, nullptr},
    {"DATASORT", "Дата и время сорт.", EditorKind::DateTime, false, 0, nullptr},
    {"IND", "Индекс", EditorKind::Text, false, 0, nullptr},
    {"NAME", "Заголовок", EditorKind::Memo, false, 0, nullptr},
    {"KOLLIST", "Кол. листов", EditorKind::Centred, true, 0, nullptr},
    {"KOLPISEM", "Кол. писем", EditorKind::Centred, true, 0, nullptr},
    {"KOLTELE", "Кол. телеграмм", EditorKind::Centred, true, 0, nullptr},
    {"GPODLINNOST", "Подлинность / способ воспроизведения", EditorKind::Lookup, false, 2,
     "select count(*) from sdelo where gpodlinnost=CHAR_TO_UUID(:GUID)"},
    {"GIZO", "ИЗО", EditorKind::Lookup, false, 3, "select count(*) from lpdelo where gizo=CHAR_TO_UUID(:GUID)"},
    {"GLANGUAGE", "Иностранный язык", EditorKind::Lookup, false, 1,
     "select count(*) from lpdelo where GLANGUAGE=CHAR_TO_UUID(:GUID)"},
    {"GMESTO", "Место создания", EditorKind::Lookup, false, 5,
     "select count(*) from lpdelo where GMESTO=CHAR_TO_UUID(:GUID)"},
    {"GSOHRANNOST", "Сохранность", EditorKind::Lookup, false, 6,
     "select count(*) from lpdelo where GSOHRANNOST=CHAR_TO_UUID(:GUID)"},
    {"GKODFOTO", "Код фото", EditorKind::Lookup, false, 4,
     "select count(*) from lpdelo where GKODFOTO=CHAR_TO_UUID(:GUID)"},
    {"PRIM", "Примечание", EditorKind::Text, false, 0, nullptr},
    {"COMMENT", "Комментарий", EditorKind::Text, false, 0, nullptr},
};

const FileField* FindFileField(const QString& name) {
  for (const FileField& f : kFileFields)
    if (name == QLatin1String(f.Name)) return &f;
  return nullptr;
}

TCaptionLabel* CaptionOf(QWidget* editor) { return dynamic_cast<TCaptionLabel*>(editor); }
TDataBinding* BindingOf(QWidget* editor) { return dynamic_cast<TDataBinding*>(editor); }

QWidget* MakeEditor(const FileField& f, QWidget* parent) {
  QWidget* editor = nullptr;
  switch (f.Kind) {
    case EditorKind::Text:
    case EditorKind::Centred: {
      auto* edit = new TaDBEdit(parent);
      if (f.Kind == EditorKind::Centred) edit->setAlignment(Qt::AlignCenter);
      editor = edit;
      break;
    }
    case EditorKind::Memo: {
      auto* memo = new TaDBMemo(parent);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      editor = memo;
      break;
    }
    case EditorKind::DateTime: {
      auto* date = new TaDBDateEdit(parent);
      date->setAlignment(Qt::AlignCenter);
      date->SetShowTime(true);
      editor = date;
      break;
    }
    case EditorKind::Lookup: {
      auto* lookup = new TaDBLookupComboBox(parent);
      TaLookupComboBoxProperties& p = lookup->Properties();
      p.SetKeyFieldNames(QStringLiteral("GUID"));
      p.SetListColumns({QStringLiteral("TEXT")});
      p.SetUseValidate(true);  // a text not in the book is added to it
      p.SetPostPopupValueOnTab(true);
      lookup->SetSpravButtonIndex(1);
      lookup->SetExistCountSQL({QString::fromUtf8(f.ExistCount)});
      lookup->setProperty("book", f.Book);
      if (f.Book == 2) lookup->SetSWidth(600);  // authenticity's texts are long
      editor = lookup;
      break;
    }
  }
  editor->setObjectName(QLatin1String(f.Name));
  TCaptionLabel* caption = CaptionOf(editor);
  caption->EditLabel()->SetCaption(QString::fromUtf8(f.Caption));
  if (f.LabelLeft) caption->SetLabelPosition(lpLeft);
  BindingOf(editor)->SetDataField(QLatin1String(f.Name));
  return editor;
}

}  // namespace

TBaseDeloFrame::TBaseDeloFrame(QWidget* owner) : TBaseFrame(owner) {
  Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("Panel"));
}

void TBaseDeloFrame::CreateEditors(const QStringList& fields) {
  QWidget* previous = nullptr;
  for (const QString& name : fields) {
    const FileField* f = FindFileField(name);
    if (!f) continue;
    QWidget* editor = MakeEditor(*f, Panel);
    FEditors.insert(name, editor);
    FFieldNames << name;
    if (previous) QWidget::setTabOrder(previous, editor);
    previous = editor;
  }
  auto* date1 = qobject_cast<QLineEdit*>(Editor(QStringLiteral("DATE1")));
  auto* sort = qobject_cast<TaDBDateEdit*>(Editor(QStringLiteral("DATASORT")));
  if (date1 && sort) AttachSortDateRule(date1, sort);
  FrameResize();
}

QWidget* TBaseDeloFrame::FirstEditor() const {
  return FFieldNames.isEmpty() ? nullptr : Editor(FFieldNames.first());
}

TaDBLookupComboBox* TBaseDeloFrame::Lookup(const QString& field) const {
  return qobject_cast<TaDBLookupComboBox*>(Editor(field));
}

db::DataSource* TBaseDeloFrame::SourceOf(const QString& field) const { return FSources.value(field.toUpper()); }

void TBaseDeloFrame::SetDataSource(db::DataSource*, db::Dataset* DSet) { DataSet = DSet; }

void TBaseDeloFrame::SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2) {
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
  db::DataSource* wanted = FAttached ? FSources.value(field) : nullptr;
  // Pending content is written by its own source before the editor lets it go.
  if (!wanted && binding->DataLink().IsModified()) return;
  if (binding->DataSource() != wanted) binding->SetDataSource(wanted);
}

void TBaseDeloFrame::showEvent(QShowEvent* event) {
  TBaseFrame::showEvent(event);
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
  return first ? first->sizeHint().height() : 22;
}

void TBaseDeloFrame::Put(const QString& field, int left, int top, int width) {
  if (QWidget* editor = Editor(field)) editor->setGeometry(left, top, qMax(10, width), EditorHeight());
}

void TBaseDeloFrame::FrameResize() {
  TBaseFrame::FrameResize();
  if (!Panel) return;
  Panel->setGeometry(rect());
  if (!FFieldNames.isEmpty()) LayoutEditors(Panel->width(), Panel->height());
}

}  // namespace kelpo
