/*
 * Turns a field-table line into a data-aware editor. MakeFieldEditor picks the control by kind and
 * names it after the field. It sets caption and field through whichever of TCaptionLabel and
 * TDataBinding the control derives from, then sizes it. MakeFieldEditors chains a table's editors
 * into one tab order; the other helpers find, bind or query them.
 */
#include "catalogue/fieldeditors.h"

#include "controls/adbcheckbox.h"
#include "controls/adbdateedit.h"
#include "controls/adbedit.h"
#include "controls/adblookupcombobox.h"
#include "controls/adbmemo.h"

namespace kelpo {

QWidget* MakeFieldEditor(QWidget* parent, const FieldEditorLine& line) {
  QWidget* editor = nullptr;
  switch (line.Kind) {
    case FieldEditorKind::Text:
    case FieldEditorKind::Centred: {
      auto* edit = new TaDBEdit(parent);
      // Text and Centred share the edit control and differ only in alignment.
      if (line.Kind == FieldEditorKind::Centred) edit->setAlignment(Qt::AlignCenter);
      editor = edit;
      break;
    }
    case FieldEditorKind::Memo: {
      auto* memo = new TaDBMemo(parent);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      editor = memo;
      break;
    }
    case FieldEditorKind::Date:
    case FieldEditorKind::DateTime: {
      auto* date = new TaDBDateEdit(parent);
      date->setAlignment(Qt::AlignCenter);
      // Date and DateTime share the date editor; only DateTime shows the time.
      date->SetShowTime(line.Kind == FieldEditorKind::DateTime);
      editor = date;
      break;
    }
    case FieldEditorKind::Lookup: {
      auto* lookup = new TaDBLookupComboBox(parent);
      TaLookupComboBoxProperties& p = lookup->Properties();
      p.SetKeyFieldNames(QStringLiteral("GUID"));
      p.SetListColumns({QStringLiteral("TEXT")});
      p.SetUseValidate(true);  // a text not in the book is added to it
      p.SetPostPopupValueOnTab(true);
      lookup->SetSpravButtonIndex(1);
      // A lookup whose line has no ExistCount gets no count statement.
      if (line.ExistCount) lookup->SetExistCountSQL({QString::fromUtf8(line.ExistCount)});
      // The book number is also kept as the Qt dynamic property "book".
      lookup->setProperty("book", line.Book);
      if (line.Book == 2) lookup->SetSWidth(600);  // authenticity's texts are long
      editor = lookup;
      break;
    }
    case FieldEditorKind::CheckBox: {
      auto* box = new TaDBCheckBox(parent);
      box->SetCaption(QString::fromUtf8(line.Caption));
      editor = box;
      break;
    }
  }
  editor->setObjectName(QLatin1String(line.Field));
  // Only editors deriving from TCaptionLabel get a caption label, and only LabelLeft moves it to
  // the left. The check box took its caption above.
  if (auto* caption = dynamic_cast<TCaptionLabel*>(editor)) {
    caption->EditLabel()->SetCaption(QString::fromUtf8(line.Caption));
    if (line.LabelLeft) caption->SetLabelPosition(lpLeft);
  }
  if (auto* binding = dynamic_cast<TDataBinding*>(editor)) binding->SetDataField(QLatin1String(line.Field));
  // Width 0 keeps the control's own size until the panel's layout sets it.
  if (line.Width > 0) editor->resize(line.Width, editor->sizeHint().height());
  return editor;
}

void BindFieldEditor(QWidget* editor, db::DataSource* source) {
  if (auto* binding = dynamic_cast<TDataBinding*>(editor)) binding->SetDataSource(source);
}

db::DataSource* FieldEditorSource(QWidget* editor) {
  auto* binding = dynamic_cast<TDataBinding*>(editor);
  return binding ? binding->DataSource() : nullptr;
}

QList<QWidget*> MakeFieldEditors(QWidget* parent, std::span<const FieldEditorLine> lines) {
  QList<QWidget*> editors;
  for (const FieldEditorLine& line : lines) {
    QWidget* editor = MakeFieldEditor(parent, line);
    // Each editor follows the one before it, so the tab order is the table order.
    if (!editors.isEmpty()) QWidget::setTabOrder(editors.last(), editor);
    editors << editor;
  }
  return editors;
}

QWidget* FindFieldEditor(const QList<QWidget*>& editors, const QString& field) {
  for (QWidget* editor : editors)
    if (editor->objectName() == field) return editor;
  return nullptr;
}

}  // namespace kelpo
